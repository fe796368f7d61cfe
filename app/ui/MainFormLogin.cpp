// The main window's log-in and its page fetch: the one HTTP client and the
// password the log-in sends.
#include <QStatusBar>
#include <exception>
#include <optional>

#include "app/ui/ConnectionForm.h"
#include "app/ui/MainForm.h"
#include "app/ui/PasswordForm.h"
#include "app/ui/SecretStore.h"
#include "base/ScopeExit.h"
#include "base/ui/BlockingCall.h"
#include "base/ui/MessageBoxes.h"
#include "net/TransferFailure.h"

namespace kalvora {

void TMainForm::HTTPRedirect(const std::string&) { Redirected = true; }

HttpPage TMainForm::FetchPage(const std::string& url, const TimeLimits& limits) {
  // Window events run while the page is fetched; should one of them fetch a
  // page itself, it gets a client of its own on the same cookie store.
  static thread_local bool busy = false;
  std::vector<std::string> redirects;
  auto fetch = [&](HttpClient& client) {
    client.limits = limits;
    client.onRedirect = [&redirects](const std::string& target) { redirects.push_back(target); };
    try {
      HttpPage page =
          RunKeepingUiAlive([&] { return client.Get(url); }, [&client] { client.Abort(); });
      client.onRedirect = nullptr;
      for (const auto& target : redirects) HTTPRedirect(target);
      return page;
    } catch (...) {
      client.onRedirect = nullptr;
      for (const auto& target : redirects) HTTPRedirect(target);
      throw;
    }
  };
  if (busy) {
    HttpClient own(&Cookie);
    return fetch(own);
  }
  busy = true;
  ScopeExit release([] { busy = false; });
  return fetch(HTTP);
}

HttpPage TMainForm::FetchCancellablePage(const std::string& url, const TimeLimits& limits) {
  // A client of its own: cutting a call off leaves a client unusable.
  HttpClient client(&Cookie);
  client.limits = limits;
  cancelFetch_ = [&client] { client.Abort(); };
  ScopeExit release([this] { cancelFetch_ = nullptr; });
  return RunKeepingUiAlive([&] { return client.Get(url); }, [&client] { client.Abort(); });
}

void TMainForm::CancelFetch() {
  if (cancelFetch_) cancelFetch_();
}

std::string TMainForm::AccountPassword() {
  if (!Secrets) return {};
  if (std::optional<std::string> kept = Secrets->ReadPassword()) return *std::move(kept);
  // Nothing holds it (no keyring, or a keyring without it): asked once a
  // run, unless the account is known to have none. Left without an answer,
  // the log-in goes without one, as it would have.
  if (Connection.NoPassword || passwordAsked_) return {};
  passwordAsked_ = true;
  std::optional<std::string> typed = TPasswordForm::Ask(this);
  if (!typed) return {};
  Secrets->WritePassword(*typed);
  return *std::move(typed);
}

bool TMainForm::LoginIn() {
  // A failed log-in is put right where it went wrong, the connection
  // window, and tried again; only "Отмена" there ends the program.
  for (;;) {
    Redirected = false;
    StatusBar->setProperty("simpleText", tr("Подключение к серверу..."));
    QString failure;
    try {
      FetchPage(LoginUrl(Connection, AccountPassword()), LogInLimits);
      if (Redirected) return true;
      failure = tr("Сервер недоступен");
    } catch (...) {
      const std::optional<std::string> reason = TransferFailureText(std::current_exception());
      if (!reason) throw;
      failure = tr("Сервер недоступен: ") + QString::fromStdString(*reason);
    }
    ShowMessageBox({failure, QString(), MsgIcon::Error, MsgButtons::Ok});
    if (!TConnectionForm::EditAfterFailedLogIn(*this, this)) {
      close();
      return false;
    }
  }
}

}  // namespace kalvora

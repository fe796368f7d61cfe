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

HttpPage TMainForm::FetchWith(HttpClient& client, const std::string& url,
                              const TimeLimits& limits) {
  client.limits = limits;
  std::vector<std::string> redirects;
  client.onRedirect = [&redirects](const std::string& target) { redirects.push_back(target); };
  // The redirects are told on the window thread, once the fetch has ended
  // however it ended.
  ScopeExit handOn([&] {
    client.onRedirect = nullptr;
    for (const auto& target : redirects) HTTPRedirect(target);
  });
  return RunKeepingUiAlive([&] { return client.Get(url); }, [&client] { client.Abort(); });
}

HttpPage TMainForm::FetchPage(const std::string& url, const TimeLimits& limits) {
  // Window events run while the page is fetched; should one of them fetch a
  // page itself, it gets a client of its own on the same cookie store.
  static thread_local bool busy = false;
  if (busy) {
    HttpClient own(&Cookie);
    return FetchWith(own, url, limits);
  }
  busy = true;
  ScopeExit release([] { busy = false; });
  return FetchWith(HTTP, url, limits);
}

HttpPage TMainForm::FetchCancellablePage(const std::string& url, const TimeLimits& limits) {
  // A client of its own: cutting a call off leaves a client unusable.
  HttpClient client(&Cookie);
  cancelFetch_ = [&client] { client.Abort(); };
  ScopeExit release([this] { cancelFetch_ = nullptr; });
  return FetchWith(client, url, limits);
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

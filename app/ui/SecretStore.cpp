/*
 * Runs each asynchronous QtKeychain job to its end in a local event loop, and uses memory alone
 * once the keyring has failed.
 */
#include "app/ui/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace kalvora {
namespace {

const QString kService = QStringLiteral("Kalvora");
const QString kKey = QStringLiteral("AccountPassword");

}  // namespace

std::optional<std::string> KeyringSecretStore::ReadPassword() {
  if (keyringFailed_) return memory_.ReadPassword();
  QKeychain::ReadPasswordJob job(kService);
  // The job lives on the stack, so it must not delete itself when it finishes.
  job.setAutoDelete(false);
  job.setKey(kKey);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  if (job.error() == QKeychain::NoError) return job.textData().toStdString();
  // A missing entry means the keyring works but is empty, so later calls may still use it.
  if (job.error() != QKeychain::EntryNotFound) keyringFailed_ = true;
  return memory_.ReadPassword();
}

bool KeyringSecretStore::WritePassword(const std::string& password) {
  // Stored first, so the password stays readable in this run even if the keyring fails below.
  memory_.WritePassword(password);
  if (keyringFailed_) return false;
  QKeychain::WritePasswordJob job(kService);
  job.setAutoDelete(false);
  job.setKey(kKey);
  job.setTextData(QString::fromStdString(password));
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  if (job.error() != QKeychain::NoError) {
    keyringFailed_ = true;
    return false;
  }
  return true;
}

}  // namespace kalvora

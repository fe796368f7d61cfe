#include "app/ui/RunningCopy.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QString>

#include "app/core/MprisState.h"
#include "base/Version.h"
#include "base/ui/ErrorHandling.h"

namespace kalvora {
namespace {

// A running copy that does not answer within this is taken for gone, and
// this start runs on its own.
constexpr int kAnswerMilliseconds = 5000;

QString ObjectPath() { return QString::fromStdString(AppObjectPath(kAppId)); }

}  // namespace

RunningCopy::RunningCopy(QDBusConnection bus) : bus_(std::move(bus)) {
  if (!bus_.isConnected() || !bus_.interface()) return;
  const QString name = QLatin1String(kAppId);
  new RunningCopyAdaptor(this);
  // The object first: a start that finds the name taken may call at once.
  if (!bus_.registerObject(ObjectPath(), this)) return;
  const auto taken =
      bus_.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                        QDBusConnectionInterface::DontAllowReplacement);
  if (taken.isValid() && taken.value() == QDBusConnectionInterface::ServiceRegistered) {
    owner_ = true;
    return;
  }
  bus_.unregisterObject(ObjectPath());
  QDBusMessage call = QDBusMessage::createMethodCall(name, ObjectPath(),
                                                     QStringLiteral("org.freedesktop.Application"),
                                                     QStringLiteral("Activate"));
  call << QVariantMap();
  handedOver_ =
      bus_.call(call, QDBus::Block, kAnswerMilliseconds).type() == QDBusMessage::ReplyMessage;
}

RunningCopy::~RunningCopy() {
  if (!owner_) return;
  bus_.interface()->unregisterService(QLatin1String(kAppId));
  bus_.unregisterObject(ObjectPath());
}

void RunningCopy::Activate() {
  if (raise_) Guarded(raise_);
}

RunningCopyAdaptor::RunningCopyAdaptor(RunningCopy* copy)
    : QDBusAbstractAdaptor(copy), copy_(copy) {}

void RunningCopyAdaptor::Activate(const QVariantMap&) { copy_->Activate(); }

}  // namespace kalvora

/*
 * Passes what arrives on the bus to MprisService and keeps nothing but a pointer to it. Status,
 * metadata, volume and the forwarded Can flags are read from the state the service last reported,
 * so a client that asks gets the same answer as one that follows the change signals. Position is
 * the exception and is asked of the player at each read.
 */
#include "app/ui/MprisAdaptors.h"

#include "app/ui/MprisService.h"
#include "base/Version.h"

namespace kalvora {

// The service is the QObject parent as well: QtDBus looks for adaptors among the children of the
// registered object, and the parent deletes them, so service_ stays valid for the adaptor's life.
MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::Identity() const { return QStringLiteral("Kalvora"); }
QString MprisRootAdaptor::DesktopEntry() const { return QLatin1String(kAppId); }
void MprisRootAdaptor::Raise() { service_->Raise(); }
void MprisRootAdaptor::Quit() { service_->Quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {
  // QtDBus sends out the adaptor's signals under its interface name, so the service's signal is
  // relayed through this one.
  connect(service, &MprisService::Seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::PlaybackStatus() const {
  return QString::fromStdString(service_->Properties().playbackStatus);
}
QVariantMap MprisPlayerAdaptor::Metadata() const { return service_->Metadata(); }
double MprisPlayerAdaptor::Volume() const { return service_->Properties().volume; }
void MprisPlayerAdaptor::SetVolume(double volume) { service_->SetVolume(volume); }
qlonglong MprisPlayerAdaptor::Position() const { return service_->Position(); }
bool MprisPlayerAdaptor::CanGoNext() const { return service_->Properties().canGoNext; }
bool MprisPlayerAdaptor::CanGoPrevious() const { return service_->Properties().canGoPrevious; }
bool MprisPlayerAdaptor::CanPlay() const { return service_->Properties().canPlay; }
bool MprisPlayerAdaptor::CanPause() const { return service_->Properties().canPause; }
bool MprisPlayerAdaptor::CanSeek() const { return service_->Properties().canSeek; }

void MprisPlayerAdaptor::Next() { service_->Next(); }
void MprisPlayerAdaptor::Previous() { service_->Previous(); }
void MprisPlayerAdaptor::Pause() { service_->Pause(); }
void MprisPlayerAdaptor::PlayPause() { service_->PlayPause(); }
void MprisPlayerAdaptor::Stop() { service_->Stop(); }
void MprisPlayerAdaptor::Play() { service_->Play(); }
void MprisPlayerAdaptor::Seek(qlonglong offset) { service_->Seek(offset); }
// The path goes on as plain text, which the service compares with the track id in its metadata.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  service_->SetPosition(trackId.path(), position);
}

}  // namespace kalvora

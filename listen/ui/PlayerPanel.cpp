/*
 * Builds the player strip of the main window from a table of controls and a table of timers, then
 * puts a Player and a SpectrumDisplay to work on them. Clicks, slider changes, timer ticks and
 * filtered events go from the widgets to the Player, which answers through the callbacks set in
 * the constructor: pictures, downloads and the start of the spectrum timer. The order of
 * construction matters: widgets and timers exist before their pointers are looked up, the pointers
 * before the Player copies them, and the Player before signals are connected. StartUp comes after
 * construction and creates the audio engine the timer handlers work with.
 */
#include "listen/ui/PlayerPanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "base/ui/ErrorHandling.h"
#include "base/ui/KeyTips.h"
#include "base/ui/ListView.h"
#include "base/ui/PaintBoxWidget.h"
#include "base/ui/Palette.h"
#include "base/ui/Pictures.h"
#include "listen/ui/FlatGauge.h"
#include "listen/ui/Player.h"
#include "listen/ui/SeekBar.h"
#include "listen/ui/SoundInfoControl.h"
#include "listen/ui/SpectrumDisplay.h"

namespace kalvora {
namespace {

// The orientation has to be passed here: a QSlider built from a parent alone is vertical.
QWidget* MakeSlider(QWidget* parent) { return new QSlider(Qt::Horizontal, parent); }
QWidget* MakeSeekBar(QWidget* parent) { return new SeekBar(Qt::Horizontal, parent); }

// The macro marks the text for translation without translating it; SetUpControls looks it up at
// run time in the same context, then both shows and measures the result.
constexpr const char* kSiteCaption = QT_TRANSLATE_NOOP(
    "kalvora::PlayerPanel", "Идеи, вопросы, или пожелания? Наш официальный сайт.");

// Rectangles are left, top, width and height. PaintBox names EkvPanel in its last field, and its
// 4, 5 is counted from that panel's corner. WebLabel and OnlineLoadGauge lie over each other on
// purpose: Player::OnlineLoadTimer shows the gauge while a stream loads and the label otherwise.
// Names must match the lookups in SetUpControls.
const ControlRow kControls[] = {
    {"EkvPanel", &Make<QFrame>, {543, 269, 183, 63}},
    {"PaintBox", &Make<PaintBoxWidget>, {4, 5, 174, 54}, nullptr, nullptr, "EkvPanel"},
    {"Playbutton", &Make<QToolButton>, {543, 336, 48, 54}},
    {"VolumeBtn",
     &Make<QToolButton>,
     {600, 338, 23, 25},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::PlayerPanel", "Без звука")},
    {"VolumeTrackBar",
     &MakeSlider,
     {626, 338, 100, 25},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::PlayerPanel", "Громкость")},
    {"PrevBtn",
     &Make<QToolButton>,
     {594, 369, 24, 24},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::PlayerPanel", "Предыдущая")},
    {"NextBtn",
     &Make<QToolButton>,
     {624, 369, 24, 24},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::PlayerPanel", "Следующая")},
    // To the window's right margin: "600:00\\600:00", a ten-hour track, fits.
    {"MLengthLabel", &Make<QLabel>, {655, 369, 71, 17}, "0:00\\0:00"},
    {"MusicProgress",
     &MakeSeekBar,
     {8, 399, 718, 25},
     nullptr,
     QT_TRANSLATE_NOOP("kalvora::PlayerPanel", "Позиция")},
    {"WebLabel", &Make<QLabel>, {434, 421, 292, 13}},
    {"OnlineLoadGauge", &Make<FlatGauge>, {10, 422, 718, 11}},
};

// The player's timers: given name and interval in milliseconds.
struct TimerRow {
  const char* name;
  int interval;
};
// PlayerLength refreshes position and time ten times a second, and its tick is also what moves on
// to the next track. Ekv draws the spectrum at up to 40 ticks a second. The names are looked up
// again in SetUpControls.
const TimerRow kTimers[] = {{"PlayerLength", 100}, {"Ekv", 25}, {"OnlineLoad", 100}};

}  // namespace

PlayerPanel::PlayerPanel(QWidget* window, PlayerPanelServices services, QTreeWidget* results,
                         QLabel* trackName)
    : ControlPanel(window, "PlayerPanel"), services_(std::move(services)) {
  MakeControls(kControls);
  for (const TimerRow& row : kTimers) {
    // Being a child of the panel lets findChild reach the timer and ties its life to the panel.
    // Setting an interval does not start it.
    auto* timer = new QTimer(this);
    SetGivenName(timer, row.name);
    timer->setInterval(row.interval);
  }
  SetUpControls();

  soundInfo_ = std::make_unique<SoundInfoControl>(*services_.state, results);
  PlayerServices player;
  player.state = services_.state;
  player.cookies = services_.cookies;
  player.settings = services_.settings;
  player.setRowImage = &SetRowImage;
  // SetUpControls calls SetPlaybuttonImage directly, so its first picture is not announced; the
  // changes the Player makes are, if a listener was given.
  player.setPlaybuttonImage = [this](int image) {
    SetPlaybuttonImage(image);
    if (services_.playPictureChanged) services_.playPictureChanged();
  };
  player.setVolumeBtnImage = [this](int image) { SetVolumeBtnImage(image); };
  player.volumeBtnImage = [this] { return volumeBtnImage_; };
  player.downloadAdd = [this](int index) { services_.downloadAdd(index); };
  // The Player calls this on each PlayerLength tick while a stream plays. Starting a running
  // QTimer restarts its interval, so a running one is left alone.
  player.playingStarted = [this] {
    if (!Ekv->isActive()) Ekv->start();
  };
  player_ = std::make_unique<Player>(
      PlayerControls{results, VolumeTrackBar, MusicProgress, MLengthLabel, trackName,
                     OnlineLoadGauge, WebLabel, PlayerLength, OnlineLoad},
      std::move(player));
  spectrum_ = std::make_unique<SpectrumDisplay>(PaintBox, *player_);
  // Connected last, so the values set up so far do not reach the Player's handlers. The volume
  // handler, for one, would store the initial 100 as the user's setting.
  WireEvents();
}

// Defined here because a unique_ptr needs the complete type of what it deletes, and this is where
// those headers are included.
PlayerPanel::~PlayerPanel() = default;

void PlayerPanel::SetUpControls() {
  EkvPanel = Control<QFrame>("EkvPanel");
  PaintBox = Control<PaintBoxWidget>("PaintBox");
  Playbutton = Control<QToolButton>("Playbutton");
  VolumeBtn = Control<QToolButton>("VolumeBtn");
  VolumeTrackBar = Control<QSlider>("VolumeTrackBar");
  PrevBtn = Control<QToolButton>("PrevBtn");
  NextBtn = Control<QToolButton>("NextBtn");
  MLengthLabel = Control<QLabel>("MLengthLabel");
  MusicProgress = Control<QSlider>("MusicProgress");
  WebLabel = Control<QLabel>("WebLabel");
  OnlineLoadGauge = Control<QProgressBar>("OnlineLoadGauge");
  // findChild gives null when name or type does not match, so a timer renamed in kTimers must be
  // renamed here too.
  PlayerLength = findChild<QTimer*>(QStringLiteral("PlayerLength"));
  Ekv = findChild<QTimer*>(QStringLiteral("Ekv"));
  OnlineLoad = findChild<QTimer*>(QStringLiteral("OnlineLoad"));

  EkvPanel->setFrameShape(QFrame::StyledPanel);
  Playbutton->setAutoRaise(true);
  Playbutton->setIconSize(QSize(48, 48));
  VolumeBtn->setIconSize(QSize(22, 22));
  VolumeBtn->setAutoRaise(true);
  SetPlaybuttonImage(0);
  SetVolumeBtnImage(1);
  // The range goes first: a QSlider starts with 0 to 99 and would cut the value 100 to 99.
  VolumeTrackBar->setRange(0, 100);
  VolumeTrackBar->setValue(100);
  VolumeTrackBar->setTickPosition(QSlider::NoTicks);
  PrevBtn->setIcon(QIcon(ButtonGlyph(Glyph::Previous, 18)));
  NextBtn->setIcon(QIcon(ButtonGlyph(Glyph::Next, 18)));
  // A placeholder range: Player sets the maximum from each track's length, and enables the bar
  // once a stream has opened.
  MusicProgress->setRange(0, 1000);
  MusicProgress->setSingleStep(5);
  MusicProgress->setEnabled(false);

  const QString site = QCoreApplication::translate("kalvora::PlayerPanel", kSiteCaption);
  // Blue as given on a light palette; a dark one's own link colour, which
  // it keeps readable on its window.
  const QPalette& palette = WebLabel->palette();
  const QString linkColour = IsDarkPalette(palette)
                                 ? palette.color(QPalette::Active, QPalette::Link).name()
                                 : QStringLiteral("#0000ff");
  // The address "site" is just a marker: the label emits linkActivated when clicked, and
  // WireEvents answers that with openSite.
  WebLabel->setText(QStringLiteral("<a href=\"site\" style=\"color:%1\">").arg(linkColour) + site +
                    QStringLiteral("</a>"));
  WebLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  WebLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The caption was measured for Tahoma 8; a wider stand-in font must not cut it.
  QFont webFont = WebLabel->font();
  // Quarter-point steps: from 8 points the loop makes at most eight, ending at 6 even if the text
  // is still too wide. The 290 leaves 2 pixels of the label's 292.
  while (webFont.pointSizeF() > 6 && QFontMetrics(webFont).horizontalAdvance(site) > 290) {
    webFont.setPointSizeF(webFont.pointSizeF() - 0.25);
  }
  WebLabel->setFont(webFont);
  OnlineLoadGauge->setTextVisible(false);
  // An empty range would show as a busy indicator; with 0 of 1, FlatGauge fills nothing.
  OnlineLoadGauge->setRange(0, 1);
  OnlineLoadGauge->setValue(0);
  // Nothing streams at the start: the site's link shows, not the gauge,
  // from the first picture on rather than from the timer's first tick.
  OnlineLoadGauge->setVisible(false);
  NameKeys();
}

void PlayerPanel::NameKeys() {
  Playbutton->setToolTip(
      WithKeys(QCoreApplication::translate("kalvora::PlayerPanel", "Играть или пауза"),
               {QKeySequence(Qt::Key_Space)}));
  PrevBtn->setToolTip(WithKeys(QCoreApplication::translate("kalvora::PlayerPanel", "Предыдущая"),
                               {QKeySequence(Qt::CTRL | Qt::Key_Left)}));
  NextBtn->setToolTip(WithKeys(QCoreApplication::translate("kalvora::PlayerPanel", "Следующая"),
                               {QKeySequence(Qt::CTRL | Qt::Key_Right)}));
  VolumeBtn->setToolTip(WithKeys(QCoreApplication::translate("kalvora::PlayerPanel", "Без звука"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_M)}));
  // The tip takes its number from the constant BarKey moves by, so the two cannot drift apart.
  VolumeTrackBar->setToolTip(
      QCoreApplication::translate("kalvora::PlayerPanel", "Громкость (стрелки: по %1)")
          .arg(kVolumeStep));
  MusicProgress->setToolTip(
      QCoreApplication::translate("kalvora::PlayerPanel", "Позиция (стрелки: по %1 с)")
          .arg(kSeekSeconds));
}

std::vector<QWidget*> PlayerPanel::TabStops() const {
  return {Playbutton, PrevBtn, NextBtn, VolumeBtn, VolumeTrackBar, MusicProgress};
}

// Works as a toggle. With the volume at 70, the first call stores 70 and drops the bar to 0; the
// next finds volume picture 0 and brings 70 back.
void PlayerPanel::Mute() { player_->VolumeBtnClick(); }

// Returns true when the key was used up, which keeps the slider from moving a second time by its
// own key handling.
bool PlayerPanel::BarKey(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != MusicProgress && watched != VolumeTrackBar))
    return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Keypad arrows carry KeypadModifier and count as plain ones. Other modifiers pass through, so
  // Ctrl+Left and Ctrl+Right stay free for changing tracks.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  const int step = key->key() == Qt::Key_Right || key->key() == Qt::Key_Up    ? 1
                   : key->key() == Qt::Key_Left || key->key() == Qt::Key_Down ? -1
                                                                              : 0;
  if (step == 0) return false;
  if (watched == MusicProgress) {
    // Seeking goes through the Player because the bar's steps count bytes, not seconds.
    Guarded([this, step] { player_->SeekBy(step * kSeekSeconds); });
  } else {
    // The slider clamps the sum to 0..100, and its valueChanged signal carries the new volume to
    // the Player.
    VolumeTrackBar->setValue(VolumeTrackBar->value() + step * kVolumeStep);
  }
  return true;
}

void PlayerPanel::WireEvents() {
  Player* p = player_.get();
  connect(Playbutton, &QToolButton::clicked, this, GuardedSlot([p] { p->PlaybuttonClick(); }));
  Playbutton->installEventFilter(this);
  connect(PrevBtn, &QToolButton::clicked, this, GuardedSlot([p] { p->PrevBtnClick(); }));
  connect(NextBtn, &QToolButton::clicked, this, GuardedSlot([p] { p->NextBtnClick(); }));
  connect(VolumeBtn, &QToolButton::clicked, this, GuardedSlot([p] { p->VolumeBtnClick(); }));
  // Fires for whoever moves the bar: the mouse, BarKey, a mute or a changed setting. An equal
  // value emits nothing, which ends the round trip between bar and settings.
  connect(VolumeTrackBar, &QSlider::valueChanged, this,
          GuardedSlot([p] { p->VolumeTrackBarChange(); }));
  // The seek bar repaints what its handle crossed by itself (SeekBar), in the
  // same turn of the event loop as the time label and the spectrum.
  MusicProgress->installEventFilter(this);
  VolumeTrackBar->installEventFilter(this);
  connect(PlayerLength, &QTimer::timeout, this, GuardedSlot([p] { p->PlayerLengthTimer(); }));
  connect(OnlineLoad, &QTimer::timeout, this, GuardedSlot([p] { p->OnlineLoadTimer(); }));
  // EkvTimer returning false puts the timer to rest; playingStarted wakes it.
  connect(Ekv, &QTimer::timeout, this, GuardedSlot([this] {
            if (!spectrum_->EkvTimer()) Ekv->stop();
          }));
  PaintBox->onPaint = [this](QPainter& painter) { spectrum_->PaintBoxPaint(painter); };
  connect(WebLabel, &QLabel::linkActivated, this, GuardedSlot([this] { services_.openSite(); }));
}

// The engine comes first, since the OnlineLoad handler uses it. With no stream loading, that
// timer's first tick shows the site link and stops the timer again.
void PlayerPanel::StartUp() {
  player_->StartUp();
  PlayerLength->stop();
  // The spectrum timer waits for the first track to play.
  OnlineLoad->start();
}

PlayerWatch PlayerPanel::Watch() const { return {VolumeTrackBar, MusicProgress, PlayerLength}; }

// Runs before the widget sees the event. Apart from the keys BarKey takes, events go on to the
// base class after the Player has been told.
bool PlayerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (BarKey(watched, event)) return true;
  if (watched == Playbutton) {
    if (event->type() == QEvent::Enter) Guarded([this] { player_->PlaybuttonMouseEnter(); });
    if (event->type() == QEvent::Leave) Guarded([this] { player_->PlaybuttonMouseLeave(); });
  } else if (watched == MusicProgress && event->type() == QEvent::MouseButtonRelease) {
    // The position is relative to the seek bar itself, as MusicProgressMouseUp needs to set it
    // against the bar's width.
    const int x = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
    Guarded([this, x] { player_->MusicProgressMouseUp(x); });
  }
  return ControlPanel::eventFilter(watched, event);
}

void PlayerPanel::SetPlaybuttonImage(int index) {
  playbuttonImage_ = index;
  Playbutton->setIcon(QIcon(PlayBtnImage(index)));
  // Pictures 2 and 3 are the pause sign.
  Playbutton->setAccessibleName(
      index >= 2 ? QCoreApplication::translate("kalvora::PlayerPanel", "Пауза")
                 : QCoreApplication::translate("kalvora::PlayerPanel", "Играть"));
}

// The number is state as well as a picture: Player::VolumeBtnClick reads it back and takes 0 to
// mean muted.
void PlayerPanel::SetVolumeBtnImage(int index) {
  volumeBtnImage_ = index;
  VolumeBtn->setIcon(QIcon(VolumeImage(index)));
}

}  // namespace kalvora

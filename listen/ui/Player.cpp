#include "listen/ui/Player.h"

#include "app/ui/MainForm.h"

namespace kalvora {

void Player::StartUp() {}
void Player::Play(int) {}
void Player::PlayURL(const std::string&) {}
void Player::SetVolume(float) {}
void Player::PlaybuttonClick() {}
void Player::PlaybuttonMouseEnter() {}
void Player::PlaybuttonMouseLeave() {}
void Player::PrevBtnClick() {}
void Player::NextBtnClick() {}
void Player::VolumeBtnClick() {}
void Player::VolumeTrackBarChange() {}
void Player::MusicProgressChange() {}
void Player::MusicProgressMouseUp(int) {}
void Player::PlayerLengthTimer() {}
void Player::OnlineLoadTimer() {}
void Player::MusicViewClick() {}
void Player::MusicViewDblClick() {}
void Player::MusicViewMouseDown(Qt::MouseButton) {}

}  // namespace kalvora

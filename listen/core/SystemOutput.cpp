/*
 * Builds an output that stands in for the first of several candidates that opens. Each Open closes
 * the previous choice and tries the makers afresh in list order; Start, Stop and Close then go to
 * the chosen one. With none chosen, Start returns false and the other two do nothing.
 */
#include <utility>

#include "listen/core/AudioOutput.h"

namespace kalvora {
namespace {

class FirstOpeningOutput final : public AudioOutput {
 public:
  explicit FirstOpeningOutput(std::vector<AudioOutputMaker> candidates)
      : candidates_(std::move(candidates)) {}
  ~FirstOpeningOutput() override { Close(); }

  bool Open(int sampleRate, int channels, RenderFn render) override {
    Close();
    for (const AudioOutputMaker& make : candidates_) {
      std::unique_ptr<AudioOutput> output = make ? make() : nullptr;
      // `render` is copied rather than moved, because the next candidate needs it if this one
      // fails to open.
      if (output && output->Open(sampleRate, channels, render)) {
        chosen_ = std::move(output);
        return true;
      }
    }
    return false;
  }

  bool Start() override { return chosen_ && chosen_->Start(); }

  void Stop() override {
    if (chosen_) chosen_->Stop();
  }

  void Close() override {
    if (chosen_) chosen_->Close();
    chosen_.reset();
  }

 private:
  const std::vector<AudioOutputMaker> candidates_;
  std::unique_ptr<AudioOutput> chosen_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeFirstOpeningOutput(std::vector<AudioOutputMaker> candidates) {
  return std::make_unique<FirstOpeningOutput>(std::move(candidates));
}

std::unique_ptr<AudioOutput> MakeSystemOutput() {
  return MakeFirstOpeningOutput({MakePulseAudioOutput, MakePortAudioOutput});
}

}  // namespace kalvora

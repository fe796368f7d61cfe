#pragma once
// Where the account password lives: the system keyring, or, where none
// answers, memory for this run only. It is never written in clear.
#include <optional>
#include <string>

namespace kalvora {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::optional<std::string> ReadPassword() = 0;
  // Returns false when the password could only be kept for this run.
  virtual bool WritePassword(const std::string& password) = 0;
};

class MemorySecretStore final : public SecretStore {
 public:
  explicit MemorySecretStore(std::optional<std::string> password = std::nullopt)
      : password_(std::move(password)) {}
  std::optional<std::string> ReadPassword() override { return password_; }
  bool WritePassword(const std::string& password) override {
    password_ = password;
    return false;
  }

 private:
  std::optional<std::string> password_;
};

// The keyring through QtKeychain, falling back to memory when the keyring
// does not answer (no secret service: headless machines, CI).
class KeyringSecretStore final : public SecretStore {
 public:
  std::optional<std::string> ReadPassword() override;
  bool WritePassword(const std::string& password) override;

 private:
  MemorySecretStore memory_;
  bool keyringFailed_ = false;
};

}  // namespace kalvora

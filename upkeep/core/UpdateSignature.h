#pragma once
// The Ed25519 signature that an update file must carry before it replaces
// the program: a matching MD5 only shows the file arrived whole, the
// signature shows who made it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kalvora {

enum class SignatureCheck {
  Valid,
  NoKey,        // no public key in the connection settings
  BadKey,       // the key is not a base64 Ed25519 public key
  NoSignature,  // the version file has no signature line
  Invalid,      // malformed, or not made over this file with this key
};

// Base64 (with or without padding, line breaks allowed) to bytes; nothing
// when the text is not base64.
std::optional<std::string> DecodeBase64(std::string_view text);

// `publicKey` is base64 of the 32-byte raw key or of its DER
// SubjectPublicKeyInfo; `signature` is base64 of the 64-byte signature.
SignatureCheck CheckSignature(std::string_view data, std::string_view signature,
                              std::string_view publicKey);

// The same over a whole file; a file that cannot be read is an EDigestError.
SignatureCheck CheckFileSignature(const std::filesystem::path& file, std::string_view signature,
                                  std::string_view publicKey);

}  // namespace kalvora

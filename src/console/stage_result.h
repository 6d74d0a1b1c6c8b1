// How a stage that leaves the reporting to the run tells it what happened.
#pragma once

namespace vorlex {

struct StageResult {
  enum class Kind {
    kSuccess,
    kError,    // message, then the ERROR line with the platform's code
    kRefusal,  // message alone
  };
  Kind kind = Kind::kSuccess;
  const char* message = nullptr;

  static StageResult Success() { return {}; }
  static StageResult Error(const char* text) { return {Kind::kError, text}; }
  static StageResult Refusal(const char* text) { return {Kind::kRefusal, text}; }
  bool ok() const { return kind == Kind::kSuccess; }
};

}  // namespace vorlex

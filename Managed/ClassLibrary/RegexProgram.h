#pragma once
// A compiled regular expression and the limits every match of it runs under. Matching only reads
// it, so one program serves threads matching at once.

#include <cstdint>

struct pcre2_real_code_16;
struct pcre2_real_match_context_16;

namespace tavrec::vm::corlib
{
struct RegexProgram
{
    // Backtracking steps and nested depth one match may take before it gives up.
    static constexpr uint32_t kMatchLimit = 1'000'000;
    static constexpr uint32_t kDepthLimit = 10'000;

    pcre2_real_code_16* code = nullptr;
    pcre2_real_match_context_16* context = nullptr;
    uint32_t groupCount = 0; // capturing groups, group 0 excluded

    RegexProgram() = default;
    RegexProgram(const RegexProgram&) = delete;
    RegexProgram& operator=(const RegexProgram&) = delete;
    ~RegexProgram();
};
}

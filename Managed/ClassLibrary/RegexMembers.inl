// Regex's C++-only members (Regex.tav), inside its generated struct.
// The match at or after start, or an unsuccessful Match.
Ref<tavrec::vm::corlib::Match> MatchAt(StringRef input, int32_t start);

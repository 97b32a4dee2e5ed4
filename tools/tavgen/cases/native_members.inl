// C++-only members of the self-test's Counter (ok.tav): the file need only exist.
int32_t Count() const { return count; }

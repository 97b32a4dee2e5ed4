// Tally's C++-only members (GeneratedForm.tav), inside its generated struct.
int32_t Total() const { return total; }

private:
void Accumulate(int32_t amount) { total += amount; }

// C++-only members of MemoryStream (IO.tav).
public:
// Write from native memory, as Write does from an array.
void WriteRaw(const uint8_t* data, int32_t count);
// Room for count bytes at the position, which moves past them: the caller fills them at once.
uint8_t* Append(int32_t count);

private:
// Makes room for bytes up to end: grows an expandable stream, refuses a fixed one.
void Reserve(int64_t end);
// Reserve, then zero any gap between the length and the position and take end as the length.
void Extend(int64_t end);

#pragma once
// Stand-ins for the engine's transfer functions, enough to check what a Transfer member lists and how its
// binary form is laid out: a recorder of field names, a little-endian writer and a bounds-checked reader.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace mathtest
{
template <class T>
concept HasTransfer = requires(T& value) { T::GetTypeString(); };

template <class T>
concept IsVector = requires(T& v) {
    typename T::value_type;
    v.resize(0);
    v.data();
};

// Lists every field as "path name [flags]" in transfer order, with "align" and "version N" marks.
class FieldRecorder
{
public:
    static constexpr bool IsReading() { return false; }
    void SetVersion(int version) { m_Fields.push_back(m_Prefix + "version " + std::to_string(version)); }
    void Align() { m_Fields.push_back(m_Prefix + "align"); }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        std::string entry = m_Prefix + name;
        if (metaFlags != 0)
            entry += " [" + std::to_string(metaFlags) + "]";
        if constexpr (HasTransfer<T>)
            entry += std::string(" : ") + T::GetTypeString();
        m_Fields.push_back(entry);
        std::string saved = m_Prefix;
        m_Prefix += std::string(name) + "/";
        if constexpr (IsVector<T>)
        {
            typename T::value_type element{};
            Transfer(element, "data");
        }
        else if constexpr (HasTransfer<T>)
            data.Transfer(*this);
        m_Prefix = saved;
    }

    const std::vector<std::string>& Fields() const { return m_Fields; }

private:
    std::string m_Prefix;
    std::vector<std::string> m_Fields;
};

// Appends plain values little-endian; arrays as a 32-bit count then the elements.
class ByteWriter
{
public:
    static constexpr bool IsReading() { return false; }
    void SetVersion(int) {}
    void Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        if constexpr (IsVector<T>)
        {
            int32_t count = int32_t(data.size());
            Append(count);
            for (auto& element : data)
                Transfer(element, "data");
        }
        else if constexpr (HasTransfer<T>)
            data.Transfer(*this);
        else
            Append(data);
    }

    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    template <class T>
    void Append(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), p, p + sizeof(T));
    }

    std::vector<uint8_t> m_Bytes;
};

// Reads what ByteWriter wrote. Past the end it yields zeros and marks the data short; an array count larger
// than the bytes left reads as an empty array.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    static constexpr bool IsReading() { return true; }
    void SetVersion(int) {}
    void Align() { m_Position = (m_Position + 3) & ~size_t(3); }

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        if constexpr (IsVector<T>)
        {
            int32_t count = 0;
            Read(count);
            if (count < 0 || size_t(count) > Remaining())
            {
                m_Short = true;
                count = 0;
            }
            data.resize(size_t(count));
            for (auto& element : data)
                Transfer(element, "data");
        }
        else if constexpr (HasTransfer<T>)
            data.Transfer(*this);
        else
            Read(data);
    }

    bool IsShort() const { return m_Short; }
    size_t Position() const { return m_Position; }

private:
    size_t Remaining() const { return m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0; }

    template <class T>
    void Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        std::memset(&value, 0, sizeof(T));
        if (Remaining() < sizeof(T))
            m_Short = true;
        else
            std::memcpy(&value, m_Bytes.data() + m_Position, sizeof(T));
        m_Position += sizeof(T);
    }

    const std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
    bool m_Short = false;
};
}

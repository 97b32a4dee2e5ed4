#pragma once
// The reference-remap transfer: it visits every object reference of a class routine, and nothing
// else, passing each instance ID through a functor and, with write-back, storing the answer. Meta
// flags of enclosing fields accumulate on a stack so the functor sees them.

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstdint>
#include <vector>

class GenerateIDFunctor
{
public:
    // The instance ID the reference should hold from now on.
    virtual int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;

protected:
    ~GenerateIDFunctor() = default;
};

class PPtrRemapTransfer
{
public:
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return true; }
    static constexpr bool IsBuildingTypeTree() { return false; }

    PPtrRemapTransfer(uint32_t options, bool writeBack);

    void SetFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone);
    void Align() {}
    void SetVersion(int32_t) {}
    template <class Bytes>
    void TransferTypelessData(Bytes&, const char*, uint32_t = kMetaNone)
    {
    }

    // Pushes (flags | current) and makes it current; Pop restores the one below.
    void PushMetaFlags(uint32_t flags);
    void PopMetaFlags();
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    uint32_t GetOptions() const { return m_Options; }
    bool WritesBack() const { return m_WriteBack; }

private:
    template <class T>
    void Visit(T& data);

    uint32_t m_Options;
    GenerateIDFunctor* m_Functor = nullptr;
    std::vector<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};

template <class T>
void PPtrRemapTransfer::Transfer(T& data, const char*, uint32_t metaFlags)
{
    if constexpr (MayHoldReferences<T>())
    {
        if (metaFlags != 0)
            PushMetaFlags(metaFlags);
        Visit(data);
        if (metaFlags != 0)
            PopMetaFlags();
    }
}

template <class T>
void PPtrRemapTransfer::Visit(T& data)
{
    if constexpr (!MayHoldReferences<T>())
        return;
    else if constexpr (SerializeReference<T>)
    {
        const int32_t mapped = m_Functor != nullptr ? m_Functor->MapInstanceID(data.GetInstanceID(), m_CurrentMetaFlags)
                                                    : data.GetInstanceID();
        if (m_WriteBack)
            data.SetInstanceID(mapped);
    }
    else if constexpr (SerializeArray<T>)
    {
        for (auto& element : data)
            Visit(element);
    }
    else if constexpr (SerializeMap<T>)
    {
        if constexpr (MayHoldReferences<typename T::key_type>())
        {
            // Keys are const inside the map: remap copies, and rebuild it only when writing back, so
            // that a visit alone never moves the values out.
            T remapped;
            for (auto& entry : data)
            {
                typename T::key_type key = entry.first;
                Visit(key);
                Visit(entry.second);
                if (m_WriteBack)
                    remapped.emplace(std::move(key), std::move(entry.second));
            }
            if (m_WriteBack)
                data.swap(remapped);
        }
        else
            for (auto& entry : data)
                Visit(entry.second);
    }
    else if constexpr (SerializePair<T>)
    {
        Visit(data.first);
        Visit(data.second);
    }
    else
    {
        static_assert(SerializeStruct<T>, "a field must be a scalar, string, array, map, pair, reference or struct");
        data.Transfer(*this);
    }
}

#pragma once
// The native component rules: which components a class needs on the same game object, which it
// cannot share one with, and which classes may appear more than once. Built once from a fixed list
// of class-name pairs, expanded over the class tree on the first query, and never changed after.
// Script components bring their own rules through attributes; they are not in these tables.

#include <cstdint>
#include <vector>

// Class IDs in ascending order without duplicates.
class SortedClassIDList
{
public:
    // Does nothing when the ID is present already.
    void Insert(int32_t classID);
    bool Contains(int32_t classID) const;

    uint32_t Size() const { return uint32_t(m_IDs.size()); }
    bool Empty() const { return m_IDs.empty(); }
    int32_t operator[](uint32_t index) const { return m_IDs[index]; }
    std::vector<int32_t>::const_iterator begin() const { return m_IDs.begin(); }
    std::vector<int32_t>::const_iterator end() const { return m_IDs.end(); }

private:
    std::vector<int32_t> m_IDs;
};

// The classes a component of classID requires; empty for a class without a row (the lookup adds
// that empty list). Builds the tables on first use.
const SortedClassIDList& GetComponentRequirements(int32_t classID);
// The classes a component of classID cannot share a game object with; same behaviour.
const SortedClassIDList& GetComponentConflicts(int32_t classID);
// Whether one game object may hold several components of exactly this class (derived classes do
// not inherit the entry). Builds the tables on first use.
bool AllowsMultipleComponents(int32_t classID);

// Fills the tables from the fixed rows; does nothing after the first run. Needs the class
// registry to be complete.
void BuildComponentRequirementTable();
// The two registration steps. A requirement or conflict of class A applies to A and every class
// derived from A; B is not expanded (the add rules test "derived from B"). A row naming a class
// the registry does not know changes nothing.
void AddComponentRequirement(const char* nameA, const char* nameB);
void AddComponentConflict(const char* nameA, const char* nameB);

// The runtime initialisation and clean-up steps of the tables.
void CreateComponentRequirementTables();
void DestroyComponentRequirementTables();

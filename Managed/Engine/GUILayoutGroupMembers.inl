// C++-only members of OvrinEngine.GUILayoutGroup.
public:
// Whether e is a space entry: one whose style is the layout's space style itself.
static bool IsSpace(GUILayoutEntry* e);
// Back to the state of a new group, keeping the entry list's room and the margin's native record:
// a cache's root starts afresh every Layout pass, and a new one would pay for both each time.
void Restart();
// The group's own fields as a new group has them.
void SetStartingFields();

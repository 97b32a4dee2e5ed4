// C++-only members of OvrinEngine.GUILayoutGroup.
public:
// Whether e is a space entry: one whose style is the layout's space style itself.
static bool IsSpace(GUILayoutEntry* e);

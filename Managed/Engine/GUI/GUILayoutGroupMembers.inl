// C++-only members of OvrinEngine.GUILayoutGroup.
public:
// Back to the state of a new group, keeping the entry list's room and the margin's native record:
// a cache's root starts afresh every Layout pass, and a new one would pay for both each time.
void Restart();
// A plain entry as new GUILayoutEntry(...) makes it, reusing one the last pass held when there is one.
Ref<GUILayoutEntry> TakeEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style,
                              ArrayRef<Ref<GUILayoutOption>> options);
// DoGetRect's entry in a Layout pass for content in a style, as the front end makes it (a
// word-wrap sizer, or a plain entry of the content's size): the entry the last pass made at this
// place keeps its measure while its key holds (KeepsMeasure), so a frame's Layout passes measure
// each control once, not once a pass.
Ref<GUILayoutEntry> TakeMeasuredEntry(Ref<GUIContent> content, Ref<GUIStyle> style,
                                      ArrayRef<Ref<GUILayoutOption>> options);
// A nested group as a new one of the class is, restarted from one the last pass held (with its own
// entries kept for taking again); null when the class is not the plain group or none is left.
Ref<GUILayoutGroup> TakeGroup(TavrecClass* klass);
// The group's own fields as a new group has them.
void SetStartingFields();

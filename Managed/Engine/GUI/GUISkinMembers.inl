// C++-only members of OvrinEngine.GUISkin.
private:
// A fixed style field, made when null, as the cache build finds them.
Ref<GUIStyle>& FixedStyle(int32_t index);
void SetFixedStyle(Ref<GUIStyle>& field, Ref<GUIStyle> value);

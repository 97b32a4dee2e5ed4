// C++-only members of OvrinEngine.GUIContent: the native side reads the three fields directly.
public:
StringRef Text() const { return m_Text; }
StringRef Tooltip() const { return m_Tooltip; }
Ref<Texture> Image() const { return m_Image; }

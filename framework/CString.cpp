#include "framework/CString.h"

#include "framework/Resources.h"

BOOL CString::LoadString(UINT id) {
    const StringResource* s = AfxFindString(id);
    m_text = (s && s->text) ? s->text : "";
    return m_text.empty() ? FALSE : TRUE;
}

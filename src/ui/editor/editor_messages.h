#pragma once
// The source editor's and the result viewer's own message texts, added to the process's
// message table once (the shared texts already live there).

namespace brv {

void RegisterEditorMessages();

}  // namespace brv

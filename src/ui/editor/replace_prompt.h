#pragma once
// The question before each replacement: Yes, No, Yes to All or Cancel, placed so that it
// does not hide the match.
#include <QPoint>
#include <QRect>
#include <QSize>

#include "ui/editor/editor_services.h"

namespace brv {

// Where the question goes. Wider than the area: its left edge at the caret, kept inside
// the area's right edge; else centred on the area. A caret line in the lower third puts
// it 4 pixels above the line, otherwise 4 pixels below.
QPoint ReplacePromptPosition(QSize dialog, QRect area, int caret_x, int caret_top, int caret_bottom);

// Shows the question for one match.
TReplaceAction AskReplace(QWidget* parent, const TReplacePromptInfo& info);

}  // namespace brv

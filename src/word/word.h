#pragma once
// The Word object model over .docx packages: include this one header.
#include "word/error.h"
#include "word/om/clipboard.h"
#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/form_fields.h"
#include "word/om/format_objects.h"
#include "word/om/objects.h"
#include "word/om/range.h"

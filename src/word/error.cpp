/*
 * Throws the shared Error for Word's usual failures, each with Word's number, the kind callers
 * branch on, and a fixed message.
 */
#include "word/error.h"

namespace word {

void throw_deleted() { throw Error(5825, ErrorKind::Deleted, "Object has been deleted."); }

void throw_no_such_item() {
  throw Error(5941, ErrorKind::NoSuchItem, "The requested member of the collection does not exist.");
}

void throw_not_available(const std::string& why) {
  std::string msg = "This method or property is not available";
  // An empty why ends the message with a period; otherwise why follows one space, as given, with
  // no period added.
  msg += why.empty() ? "." : " " + why;
  throw Error(4605, ErrorKind::Other, msg);
}

// Same number 4605 as throw_not_available; only the kind Protected sets it apart.
void throw_protected() {
  throw Error(4605, ErrorKind::Protected,
              "This method or property is not available because the document is protected.");
}

void throw_vertically_merged() {
  throw Error(5991, ErrorKind::VerticallyMerged,
              "Cannot access individual rows in this collection because the table has vertically "
              "merged cells.");
}

void throw_cannot_delete() { throw Error(6028, ErrorKind::Other, "The range cannot be deleted."); }

void throw_bad_value() { throw Error(4608, ErrorKind::Other, "Value out of range."); }

}  // namespace word

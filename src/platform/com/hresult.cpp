/*
 * Gives fixed English text for the result codes this runtime names, and a hexadecimal form for any
 * other code.
 */
#include "platform/com/hresult.h"

#include <cstdio>

#include "platform/strings.h"

namespace brv::com {

std::u16string hresult_message(HRESULT h) {
  switch (h) {
    case S_OK: return u"The operation completed successfully";
    case S_FALSE: return u"The operation completed with a false result";
    case E_NOTIMPL: return u"Not implemented";
    case E_NOINTERFACE: return u"No such interface supported";
    case E_POINTER: return u"Invalid pointer";
    case E_ABORT: return u"Operation aborted";
    case E_FAIL: return u"Unspecified error";
    case E_UNEXPECTED: return u"Catastrophic failure";
    case E_ACCESSDENIED: return u"Access is denied";
    case E_OUTOFMEMORY: return u"Not enough memory resources are available to complete this operation";
    case E_INVALIDARG: return u"The parameter is incorrect";
    case CLASS_E_NOAGGREGATION: return u"Class does not support aggregation";
    case CLASS_E_CLASSNOTAVAILABLE: return u"ClassFactory cannot supply requested class";
    case REGDB_E_CLASSNOTREG: return u"Class not registered";
    case REGDB_E_WRITEREGDB: return u"Could not write key to registry";
    case SELFREG_E_CLASS: return u"Could not register the class";
    case CO_E_CLASSSTRING: return u"Invalid class string";
    case CO_E_DLLNOTFOUND: return u"DLL for class not found";
    case CO_E_ERRORINDLL: return u"Error in the DLL";
    case DISP_E_TYPEMISMATCH: return u"Type mismatch";
    case DISP_E_BADVARTYPE: return u"Bad variable type";
    case DISP_E_BADINDEX: return u"Invalid index";
    case DISP_E_ARRAYISLOCKED: return u"Memory is locked";
    default: break;
  }
  // Unnamed codes, such as hr(0x80070002), print as "Error 0x80070002". The unsigned cast shows a
  // negative code as its bit pattern, and "Error 0x" plus 8 digits fits in 32 bytes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "Error 0x%08X", static_cast<unsigned>(h));
  return from_utf8(buf);
}

}  // namespace brv::com

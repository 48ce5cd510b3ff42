/*
 * Holds the English texts of this folder's message constants and registers them with the message
 * table once per process; std::call_once makes concurrent first calls wait for that one
 * registration.
 */
#include "ui/app/app_messages.h"

#include <mutex>

#include "base/messages.h"

namespace brv {

namespace {

constexpr MessageConst kAppMessages[] = {
    {"sRestartToChangeLanguage", u"You must restart the program for changes to take effect!"},
    {"sBuiltInLanguageS", u"%s (built-in)"},
    {"sAboutCaptionS", u"%s - About"},
    {"sBuildD", u"Build %.3d"},
    {"sSSystemInfo", u"%s - System Info"},
    {"sNoSystemInfoTool", u"No program that shows detailed system information is installed."},
    {"sErrorSavingSystemInfo", u"Unable to save the system information to\r\n%s\r\n%s"},
    {"sUpdateCaptionS", u"%s update..."},
    {"sChangeLogCaptionS", u"%s Change Log"},
    {"sYourVersionIsS", u" Your version is: %s"},
    // The updater's progress window shows these; the updater itself has them too.
    {"sUpdatingS", u"Updating %s..."},
    {"sTargetFile", u"Target file:"},
    {"sErrorCreatingThread", u"Error creating updating thread"},
};

}  // namespace

void EnsureAppMessages() {
  static std::once_flag once;
  std::call_once(once, [] { register_messages(kAppMessages); });
}

}  // namespace brv

#pragma once
// The application data record: who the system is and where it keeps its files.
#include <chrono>
#include <cstdint>
#include <string>

namespace brv {

inline constexpr char16_t kProductName[] = u"Brenvolta";

struct TAppData {
  std::u16string RegistryKey;   // "SOFTWARE\Varnsoft\Brenvolta"
  std::u16string AppPathValue;  // "AppPath"
  std::u16string ProductName;   // "Brenvolta", also the name of the per-user data folder
  std::u16string Title;         // "Brenvolta v 3.05"
  std::u16string SupportEmail;
  std::u16string HomePageUrl;
  int32_t MajorVersion = 0;
  int32_t MinorVersion = 0;
  int32_t Release = 0;
  bool IsBeta = false;
  int32_t Build = 0;
  std::u16string ProgressCaption;  // caption of new local progress windows
  std::u16string UpdateInfoUrl;
  std::u16string AppDataFolder;  // per-user data folder, with trailing delimiter
  bool InAddIn = true;
  std::chrono::system_clock::time_point FileDate;
  std::string RunningMessageName;  // "Brenvolta.Running.{GUID}"
  uint32_t RunningMessageId = 0;
};

// Fills the record once (later calls do nothing) and points GlobalAppData at it. The
// per-user data folder is read from the environment at that moment.
void SetUpAppData();
// Null before SetUpAppData.
extern TAppData* GlobalAppData;
// GlobalAppData, set up first when needed.
TAppData& AppData();

// "v 3.05", "v 12.10", "v 3.05 BETA".
std::u16string FormatVersionText(int major, int minor, bool beta);

}  // namespace brv

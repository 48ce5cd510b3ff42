#pragma once
// The fixed identities of the library "tarquesso": type library, classes, interfaces, ProgIDs.
#include "platform/com/guid.h"

namespace brv {

inline constexpr com::Guid LIBID_tarquesso = com::make_guid("{FE1DEA58-D040-437B-9A9F-161D1B9F4058}");
inline constexpr com::Guid CLASS_tarquesso_server = com::make_guid("{59F6AC7B-70C6-4DF9-94FC-A119875AAFD7}");
inline constexpr com::Guid CLASS_TBrenvoltaStub = com::make_guid("{22D9F573-A91E-4B7A-BE1D-30A4788A1F1A}");
// Word's own identifier of its application interface (_Application).
inline constexpr com::Guid IID_WordApplication = com::make_guid("{00020970-0000-0000-C000-000000000046}");

// The type key under which a host hands its Word application object to the add-in
// (com::HostApplication / com::native_application).
inline constexpr char kWordApplicationTypeKey[] = "word::Application";

// The desktop host titles its main window "<window caption>" followed by this, as Word
// titles its own with its name; the add-in finds a template window's template by it.
inline constexpr char16_t kHostTitleSuffix[] = u" - Brenvolta Host";

// Marks, for any process that looks, that the library is loaded: the product's name,
// ".DLL.Loaded." and the program's GUID (the one of its registered window message).
inline constexpr char16_t kLibraryLoadedMutexName[] = u"Brenvolta.DLL.Loaded.{6F1D2A84-3C57-4E0B-9A16-B2C8E4D07F35}";

inline constexpr char16_t kServerProgId[] = u"tarquesso.tarquesso_server";
inline constexpr char16_t kStubProgId[] = u"tarquesso.TBrenvoltaStub";

}  // namespace brv

/*
 * Describes each add-in command once, in constant tables indexed by AddInCommand. kControlIds
 * holds the ribbon and menu control ids, kAddInGroups the ribbon groups, and kAddInCommands the
 * menu order, captions, group index and ids of each command. A command's enum value is its row in
 * both per-command tables, so the enumerators, kAddInCommandCount and both tables must keep the
 * same order and length. Captions come both as English text and as message keys.
 */
#pragma once
// The add-in's commands: their ids, and where each sits in the main menu and on the
// ribbon with its captions. Plain data, shared by every add-in module that offers them.
namespace brv {

// Each value is also the row of that command in kControlIds and kAddInCommands, so a new command
// takes the same position in all three.
enum class AddInCommand {
  SaveDocumentAsHTML,
  InsertFilenameMarker,
  GoToFilenameMarker,
  CopySelectionAsHTML,
  EditSelectionHTML,
  SelectionOptions,
  LaunchBatchConverter,
  ChangeLanguage,
  Homepage,
  EmailSupport,
  CheckForUpdates,
  Help,
  About,
};
// Must equal the number of enumerators, 13. Both tables are sized with it: one with more rows
// fails to compile, and one with fewer leaves zeroed rows.
inline constexpr int kAddInCommandCount = 13;

// The ids of the module's controls (fixed, unique to each).
struct AddInControlIds {
  const char16_t* ribbon_button;
  const char16_t* menu_item;
};
// By command, in the order of AddInCommand.
inline constexpr AddInControlIds kControlIds[kAddInCommandCount] = {
    {u"adxRibbonButton2DC66EDB16CB407785E0A4B07695A4A4", u"{6ECA682D-80F6-4976-8603-FDEF7721677D}"},
    {u"adxRibbonButton8988B78887AD4429BE63FA8B15F78CE9", u"{99C5D862-F6D0-4B15-BE7A-0E8FD24BEA39}"},
    {u"adxRibbonButton2E483610AC544589AFA7DE56A4EF76DC", u"{0072BE2E-956D-4234-9602-8F53EC5E48B1}"},
    {u"adxRibbonButtonE71021AF8BC64443A585441318FA196E", u"{4963CE7E-9FBD-44AE-8518-FA219CFF340C}"},
    {u"adxRibbonButtonAB58B64CBBF8417F8649877DCAF099F7", u"{4BFC0E3E-019F-4E74-8C2E-347D77B22465}"},
    {u"adxRibbonButton72779152B9D84D5A806D3378E2441058", u"{6AE11CAA-1D7D-450D-B34B-92E1A41CDF37}"},
    {u"adxRibbonButtonA756BFDFAD1C4F4183E0EB0B08363A68", u"{F339E2CC-38E9-4164-9AE0-792170FBEF84}"},
    {u"adxRibbonButton92D654A1CA7D4B24A15F787B94DF96C3", u"{44B72CF5-F544-4C9A-9CC7-AE9C46FF017F}"},
    {u"adxRibbonButton0CD3EDDC223A470F9E3D33A5397A103C", u"{631BEDE0-FBC2-4D29-A637-AC2533DA26E9}"},
    {u"adxRibbonButton77A3B8940D70479DB203370C8D7076C2", u"{B4D6CA61-5E5A-420F-AC15-308EA1AF6D09}"},
    {u"adxRibbonButton1F4B1133A823496DB6E0B856E1517BDF", u"{EA271104-E9EE-4460-81D8-20C8AD7AF489}"},
    {u"adxRibbonButtonD4AE0EFCE5B3464B92E6DFC8D272D3B1", u"{68C8D065-9777-4A1D-BAAA-81A75057BA8B}"},
    {u"adxRibbonButtonCBC6DDCF5D0E4AD6B8315835ABC5402F", u"{446FD5D3-9B9D-486A-9EE7-796C6FE79184}"},
};
// Indexes by the enum's value; e.g. About, value 12, gives the last row.
inline const AddInControlIds& ControlIdsOf(AddInCommand command) { return kControlIds[static_cast<int>(command)]; }

inline constexpr char16_t kRibbonTabId[] = u"adxRibbonTab7c82da6d1d2a4faca5210c1b0058c2ce";
inline constexpr char16_t kMainMenuTag[] = u"{753FC35C-742A-4A1E-90F0-0144A44FD2A3}";
inline constexpr char16_t kCommandBarButtonTag[] = u"{084E40C9-F698-4B03-BBA3-F1AB507F0F8D}";
inline constexpr char16_t kCommandBarName[] = u"Brenvolta";

// A ribbon group: its id, its English caption and the message key of its translated caption.
struct AddInGroupDef {
  const char16_t* id;
  const char16_t* caption;
  const char* caption_const;
};

// AddInCommandDef::group indexes this table from 0 to 5; e.g. group 4 is "Website and support".
inline constexpr AddInGroupDef kAddInGroups[] = {
    {u"adxRibbonGroup8FA701E1DADD4C6FB9F986A1AC5D9805", u"Document", "sCapDocument"},
    {u"adxRibbonGroupD717511D615E43C19D56B18CFED17711", u"Filename markers", "sCapFilenameMarkers"},
    {u"adxRibbonGroup506A5BDB614142B58322F2B9EA1A7697", u"Selection processing", "sCapSelectionProcessing"},
    {u"adxRibbonGroup4225E967F91E4A8C99126DB1678BB226", u"Miscellaneous", "sCapMisc"},
    {u"adxRibbonGroup01EFAC1A1720406B8BB116E37E51C740", u"Website and support", "sCapSupport"},
    {u"adxRibbonGroup1A23C44A2F6A44E88E2A2B42ABC35D8F", u"Info", "sCapHelp"},
};

// One command: where it sits and what it is called, in the order of the menu.
struct AddInCommandDef {
  AddInCommand command;
  // Message key of the caption; menu_caption and ribbon_caption are the English texts for the menu
  // and the ribbon.
  const char* caption_const;
  const char16_t* menu_caption;
  // In the table it is set on the first command of every group after group 0.
  bool rule_before;
  // Index into kAddInGroups.
  int group;
  const char16_t* ribbon_caption;
  // Set on every command of groups 0, 2 and 5 and on none of the others.
  bool large;
  // Empty for all but the save and help commands.
  const char16_t* description;
  // Copied from kControlIds at the same index, so it equals ControlIdsOf(command) for every row.
  AddInControlIds ids;
};

// Rows in menu order, which is also the enum's order, with each group's commands next to each
// other.
inline constexpr AddInCommandDef kAddInCommands[kAddInCommandCount] = {
    {AddInCommand::SaveDocumentAsHTML, "sMenuSaveDocAs", u"Save document as clean (X)HTML...", false, 0,
     u"Save as clean (X)HTML...", true, u"Save active document as clean HTML with Brenvolta",
     kControlIds[0]},
    {AddInCommand::InsertFilenameMarker, "sMenuInsertFilenameMarker", u"Insert Filename marker...", true, 1,
     u"Insert Filename marker...", false, u"",
     kControlIds[1]},
    {AddInCommand::GoToFilenameMarker, "sMenuGoToFilenameMarker", u"Go to Filename marker...", false, 1,
     u"Go to Filename marker...", false, u"",
     kControlIds[2]},
    {AddInCommand::CopySelectionAsHTML, "sMenuCopySelectedToClpb",
     u"Copy selected paragraphs to clipboard as clean (X)HTML", true, 2, u"Copy (X)HTML", true, u"",
     kControlIds[3]},
    {AddInCommand::EditSelectionHTML, "sMenuEditSelectedHTMLCode", u"Edit (X)HTML code of the selected paragraphs...",
     false, 2, u"Edit (X)HTML", true, u"",
     kControlIds[4]},
    {AddInCommand::SelectionOptions, "sMenuSelectionConvOptions", u"Selection conversion options...", false, 2,
     u"Options", true, u"",
     kControlIds[5]},
    {AddInCommand::LaunchBatchConverter, "sMenuLaunchBatchConverter", u"Launch batch converter", true, 3,
     u"Launch batch converter", false, u"",
     kControlIds[6]},
    {AddInCommand::ChangeLanguage, "sMenuChangeLanguage", u"Change language...", false, 3, u"Change language...",
     false, u"",
     kControlIds[7]},
    {AddInCommand::Homepage, "sMenuBrenvoltaHomepage", u"Brenvolta Homepage", true, 4, u"Brenvolta Homepage", false,
     u"", kControlIds[8]},
    {AddInCommand::EmailSupport, "sMenuEmailSupport", u"E-mail support", false, 4, u"E-mail support", false, u"",
     kControlIds[9]},
    {AddInCommand::CheckForUpdates, "sMenuCheckForUpdates", u"Check for updates now...", false, 4,
     u"Check for updates now...", false, u"",
     kControlIds[10]},
    {AddInCommand::Help, "sMenuHelp", u"Help", true, 5, u"Help...", true, u"View Help Content",
     kControlIds[11]},
    {AddInCommand::About, "sMenuAbout", u"About", false, 5, u"About...", true, u"",
     kControlIds[12]},
};

}  // namespace brv

/*
 * Forward declarations of the object model classes, so that headers can name them without pulling
 * in their definitions. Also declares ModelPtr, the shared owner of the document model, and
 * Snapshot, the container that collection enumerations return.
 */
#pragma once
#include <memory>
#include <vector>

namespace word {
namespace model {
// DocModel lives in the nested namespace model; views share ownership of it through ModelPtr.
class DocModel;
}
using ModelPtr = std::shared_ptr<model::DocModel>;

class Application;
class Documents;
class Document;
class Window;
class Windows;
class View;
class Selection;
class Range;
class TextRetrievalMode;
class Characters;
class Paragraphs;
class Paragraph;
class Fields;
class Field;
class FormFields;
class FormField;
class CheckBox;
class LinkFormat;
class Hyperlinks;
class Hyperlink;
class Bookmarks;
class Bookmark;
class Footnotes;
class Footnote;
class InlineShapes;
class InlineShape;
class Shapes;
class Shape;
class GroupShapes;
class TextFrame;
class Tables;
class Table;
class Rows;
class Row;
class Cells;
class Cell;
class Sections;
class Section;
class HeadersFooters;
class HeaderFooter;
class PageSetup;
class BuiltInDocumentProperties;
class DocumentProperty;
class Font;
class ParagraphFormat;
class Style;
class Styles;
class ListFormat;
class ListTemplate;
class ListTemplates;
class Frames;
class Frame;
class Borders;
class Shading;
class PictureFormat;
class VirtualClipboard;
class Options;
class WebOptions;
class Background;
class Templates;
class Template;
class CommandBars;
class COMAddIns;

// A collection's enumeration works on a snapshot taken when it starts.
template <class T>
struct Snapshot {
  // The items are shared pointers, so each object can outlive the Snapshot while a caller holds
  // it; begin and end forward to the vector so that range-for works.
  std::vector<std::shared_ptr<T>> items;
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
};
}  // namespace word

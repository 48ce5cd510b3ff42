/*
 * Builds and shows the system-information report. Each time the window is shown, BuildReport
 * gathers the machine's facts (or the ones the caller supplies), the primary screen's values and
 * the parameters into report_. It then writes the report's lines as styled runs into the read-only
 * editor and sets one tab stop so the values line up. Copy takes the editor's text, while Save as
 * writes the report's own plain text. The detailed-info program is looked up once, in the
 * constructor.
 */
#include "ui/app/system_info_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "platform/files.h"
#include "platform/strings.h"
#include "base/messages.h"
#include "ui/app/app_messages.h"
#include "ui/common/qt_text.h"

namespace brv {

namespace {

// Key/value pairs for the primary screen. pixels_per_inch is zeroed first, so with no screen the
// caller gets an empty list and 0.
TReportValues ScreenValues(int& pixels_per_inch) {
  TReportValues values;
  const QScreen* screen = QGuiApplication::primaryScreen();
  pixels_per_inch = 0;
  if (!screen) return values;
  auto add = [&](const char16_t* key, const QString& value) { values.emplace_back(key, U(value)); };
  const QRect size = screen->geometry();
  const QRect available = screen->availableGeometry();
  add(u"Name", screen->name());
  add(u"Manufacturer", screen->manufacturer());
  add(u"Model", screen->model());
  add(u"Width", QString::number(size.width()));
  add(u"Height", QString::number(size.height()));
  add(u"AvailableWidth", QString::number(available.width()));
  add(u"AvailableHeight", QString::number(available.height()));
  add(u"Depth", QString::number(screen->depth()));
  add(u"RefreshRate", QString::number(screen->refreshRate()));
  add(u"DevicePixelRatio", QString::number(screen->devicePixelRatio()));
  add(u"ScreenCount", QString::number(QGuiApplication::screens().size()));
  // Logical DPI rounded to the nearest whole number, halves away from zero: 95.5 becomes 96 and
  // 95.4 becomes 95.
  pixels_per_inch = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
  return values;
}

// Key and Header runs are bold and Value runs are not. A header is dark red at 1.4 times the base
// size (10 pt becomes 14 pt); every other style is black.
QTextCharFormat Format(TReportStyle style, const QFont& base) {
  QTextCharFormat f;
  QFont font = base;
  font.setBold(style != TReportStyle::Value);
  if (style == TReportStyle::Header) font.setPointSizeF(base.pointSizeF() * 1.4);
  f.setFont(font);
  f.setForeground(style == TReportStyle::Header ? QColor(128, 0, 0) : QColor(Qt::black));
  return f;
}

}  // namespace

QString FindDetailedInfoTool() {
  // Tried in this order: the first one found on the search path wins, and the result is empty when
  // none is installed.
  for (const char* program : {"hardinfo2", "hardinfo", "kinfocenter"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (!path.isEmpty()) return path;
  }
  return {};
}

TfmSystemInfo::TfmSystemInfo(TSystemInfoParams params, QWidget* owner, IDialogServices* services)
    : BrvDialog(owner, services), params_(std::move(params)) {
  // Called before the msg and msg_fmt lookups below.
  EnsureAppMessages();
  setObjectName(QStringLiteral("fmSystemInfo"));
  setWindowTitle(Q(msg_fmt("sSSystemInfo", {params_.App.ProductName})));
  setMinimumSize(549, 248);
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  stInfo = new QLabel(QStringLiteral("When reporting an issue, please copy the information below and include it into "
                                     "your e-mail for us to be able to reproduce the problem. This information will be "
                                     "used solely to help us debug the problem."),
                      this);
  stInfo->setWordWrap(true);
  layout->addWidget(stInfo);
  reInfo = new QTextEdit(this);
  reInfo->setReadOnly(true);
  // Without wrapping, each report line stays on one row, so the single tab stop keeps the values
  // aligned; the horizontal bar reaches long lines.
  reInfo->setLineWrapMode(QTextEdit::NoWrap);
  reInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(reInfo, 1);
  auto* buttons = new QHBoxLayout;
  btnSaveAs = new QPushButton(QStringLiteral("&Save as..."), this);
  btnViewDetailedInfo = new QPushButton(QStringLiteral("&View more detailed info..."), this);
  btnCopy = new QPushButton(QStringLiteral("Copy"), this);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCopy->setDefault(true);
  buttons->addWidget(btnSaveAs);
  buttons->addWidget(btnViewDetailedInfo);
  buttons->addStretch();
  buttons->addWidget(btnCopy);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // Looked up once. An empty path disables the button and adds the tooltip, so the click handler
  // below only runs with a path.
  tool_ = params_.FindDetailedInfoTool ? params_.FindDetailedInfoTool() : FindDetailedInfoTool();
  btnViewDetailedInfo->setEnabled(!tool_.isEmpty());
  if (tool_.isEmpty()) btnViewDetailedInfo->setToolTip(Q(msg("sNoSystemInfoTool")));
  connect(btnSaveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { CopyAll(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnViewDetailedInfo, &QPushButton::clicked, this, [this] {
    // Starts the program detached, without waiting for it; if it cannot be started, an error names
    // the path.
    if (!QProcess::startDetached(tool_, {}))
      ShowErrorMessage(Services(), this, Q(msg_fmt("sUnableToOpen", {U(tool_)})));
  });
}

void TfmSystemInfo::showEvent(QShowEvent* event) {
  // Built before the base showEvent, so every showing displays a freshly gathered report.
  BuildReport();
  BrvDialog::showEvent(event);
}

void TfmSystemInfo::BuildReport() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TSystemReportInput in;
  in.Facts = params_.ReadFacts ? params_.ReadFacts() : ReadSystemFacts();
  in.Screen = ScreenValues(in.PixelsPerInch);
  in.IsLibrary = params_.IsLibrary;
  in.ListWordVersions = params_.ListWordVersions;
  in.WordVersions = params_.WordVersions;
  in.Options = params_.Options;
  in.BatchList = params_.BatchList;
  // Starts from an empty report each time, so facts from an earlier showing are not kept.
  report_ = TSystemReport();
  BuildSystemReport(report_, params_.App, in);

  // Updates are off during the many inserts so the editor repaints once, at the end.
  reInfo->setUpdatesEnabled(false);
  reInfo->clear();
  QTextCursor cursor(reInfo->document());
  const QFont base = reInfo->font();
  bool first = true;
  for (const TReportLine& line : report_.Lines()) {
    // A block goes between lines, not before the first: three lines need two insertBlock calls,
    // and there is no leading empty paragraph.
    if (!first) cursor.insertBlock();
    first = false;
    for (const TReportRun& run : line) cursor.insertText(Q(run.Text), Format(run.Style, base));
  }
  // Runs after all text is in, and measures with the same base font the runs were formatted with.
  AlignValues(base);
  reInfo->moveCursor(QTextCursor::Start);
  reInfo->ensureCursorVisible();
  reInfo->setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
}

void TfmSystemInfo::AlignValues(const QFont& base) {
  // Each value follows its bold name after a tab: one tab stop beyond the widest name lines
  // all values up.
  const QFontMetricsF metrics(Format(TReportStyle::Key, base).font());
  qreal widest = 0;
  for (const TReportLine& line : report_.Lines())
    for (const TReportRun& run : line)
      if (run.Style == TReportStyle::Key)
        widest = std::max(widest, metrics.horizontalAdvance(Q(run.Text).section(u'\t', 0, 0)));
  // For example, a widest name of 80 px with an average character width of 6 px puts the stop at
  // 92 px.
  reInfo->setTabStopDistance(widest + 2 * metrics.averageCharWidth());
}

void TfmSystemInfo::SaveAs() {
  FileDialogSpec spec;
  spec.title = QStringLiteral("Select file to where to save system information");
  spec.filter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
  spec.file_name = QStringLiteral("sysinfo.txt");
  spec.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const std::optional<QString> chosen = Services().SaveFile(this, spec);
  // A cancelled dialog (no value) or an empty name writes nothing.
  if (!chosen || chosen->isEmpty()) return;
  QString file = *chosen;
  // A name without an extension gets ".txt": "report" becomes "report.txt", while "report.log" is
  // kept as it is.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".txt");
  try {
    // Only std::system_error is caught and shown; any other exception from the write leaves this
    // method.
    WriteFileAtomically(U(file), to_utf8(report_.PlainText()));
  } catch (const std::system_error& e) {
    ShowErrorMessage(Services(), this, Q(msg_fmt("sErrorSavingSystemInfo", {U(file), from_utf8(e.what())})));
  }
}

void TfmSystemInfo::CopyAll() {
  // Copies the whole text to the clipboard; moving the cursor to the start then clears the
  // selection.
  reInfo->selectAll();
  reInfo->copy();
  reInfo->moveCursor(QTextCursor::Start);
}

void ShowSystemInfo(QWidget* owner, TSystemInfoParams params, IDialogServices* services) {
  // The dialog lives on the stack and is destroyed when RunModal returns.
  TfmSystemInfo dialog(std::move(params), owner, services);
  dialog.Services().RunModal(dialog);
}

}  // namespace brv

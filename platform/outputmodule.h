// The output libraries, loaded on first use. Drawing PDF pages (cairo with a
// fontconfig font), the host's paper name (libpaper) and writing workbooks
// (libxlsxwriter) live in a module of their own, seeker-output.so, installed
// beside the program: a run that never draws a printout or writes a workbook
// loads none of those libraries, nor the two dozen they bring, at start-up.
//
// The module hands out one table of plain C functions. Nothing of C++
// crosses between the program and the module: no exception (the program's
// write function catches what its file raises and answers with a status),
// no object of the standard library, texts as NUL-ended UTF-8.
#pragma once

#include <cstddef>
#include <string>

extern "C" {

// Takes the next bytes of a drawn document; returns 0 when they were taken.
typedef int (*SeekerWriteFn)(void* context, const unsigned char* data, unsigned int length);

// What a function of the module that can fail returns.
enum SeekerModuleStatus : int {
  kModuleOk = 0,
  kModuleNoMemory = 1,
  kModuleWriteFailed = 2,  // a file (or the document's write function) refused bytes
};

struct SeekerPdf;
struct SeekerBook;

struct SeekerOutputModule {
  int version;  // kSeekerOutputModuleVersion

  // The host's paper name ("a4", "letter", ...) into `buffer`, NUL ended; its
  // length, 0 when none is configured or it does not fit.
  size_t (*systemPaperName)(char* buffer, size_t size);
  // The file of DejaVu Sans Mono as fontconfig finds it, the same way; 0 when
  // the font is not installed (another family offered in its place does not count).
  size_t (*monospaceFontFile)(char* buffer, size_t size);

  // A PDF document of pages `width` by `height` points whose bytes go to
  // `write`, in the font of `fontFile` (NULL: the family by name); NULL when
  // there is no memory for it.
  SeekerPdf* (*pdfOpen)(double width, double height, const char* fontFile, SeekerWriteFn write, void* context);
  void (*pdfFontSize)(SeekerPdf* pdf, double points);
  void (*pdfText)(SeekerPdf* pdf, double x, double baseline, const char* utf8);
  void (*pdfEndPage)(SeekerPdf* pdf);
  // Writes the rest of the document and frees it.
  SeekerModuleStatus (*pdfFinish)(SeekerPdf* pdf);
  // Frees the document without writing anything more.
  void (*pdfDrop)(SeekerPdf* pdf);

  // A workbook written to `path` in constant-memory mode, with one sheet,
  // its heading row frozen, and the title and subject properties given.
  SeekerModuleStatus (*bookOpen)(const char* path, const char* sheetName, const char* title, const char* subject,
                                 SeekerBook** book);
  // A column's width and its bold heading in row 0.
  SeekerModuleStatus (*bookColumn)(SeekerBook* book, unsigned column, double width, const char* heading);
  SeekerModuleStatus (*bookText)(SeekerBook* book, unsigned row, unsigned column, const char* utf8);
  SeekerModuleStatus (*bookNumber)(SeekerBook* book, unsigned row, unsigned column, double value);
  // Puts an autofilter over rows 0 to `lastRow` of `columns` columns (none
  // when 0), writes the workbook whole, checking every write of the
  // library's own scratch file, and frees it.
  SeekerModuleStatus (*bookClose)(SeekerBook* book, unsigned lastRow, unsigned columns);
  // Frees the workbook without finishing it.
  void (*bookDrop)(SeekerBook* book);
};

// The module's one entry point.
const SeekerOutputModule* seeker_output_module(void);
}

namespace seeker {

constexpr int kSeekerOutputModuleVersion = 1;
constexpr const char* kOutputModuleName = "seeker-output.so";

// The module's table, loaded on the first call. A module that cannot be
// found or loaded raises "device not available" (68) at the current
// location, each time it is asked for, and leaves the reason for
// OutputModuleNotice.
const SeekerOutputModule& OutputModule();

// Raises the error of a module function's failure: out of memory, or a file
// (the library's own scratch files, the document, the workbook) that could
// not be written, the disk error 61. Nothing for kModuleOk.
void CheckModuleStatus(SeekerModuleStatus status);

// Why the module could not be loaded, one line for the console at the end
// of the run; empty when it was never missed.
std::string OutputModuleNotice();

}  // namespace seeker

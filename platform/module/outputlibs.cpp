// The output library module: the host's paper name (libpaper), the monospace
// font's file (fontconfig), PDF pages drawn by cairo and workbooks written by
// libxlsxwriter, behind the plain C table the program loads on first use.
// Only C types and C libraries here: nothing can throw across the table.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <paper.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/outputmodule.h"

namespace {

// A new object of the module's own, from the C heap (the module links no C++
// runtime); NULL when there is no memory.
template <typename T>
T* Make() {
  void* memory = std::malloc(sizeof(T));
  return memory ? new (memory) T{} : nullptr;
}

template <typename T>
void Free(T* object) {
  object->~T();
  std::free(object);
}

// Copies `text` into `buffer` when it fits; its length, else 0.
size_t CopyOut(const char* text, char* buffer, size_t size) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  if (length == 0 || length >= size) return 0;
  std::memcpy(buffer, text, length + 1);
  return length;
}

size_t SystemPaperName(char* buffer, size_t size) {
  paperinit();
  char* name = systempapername();
  const size_t length = CopyOut(name, buffer, size);
  std::free(name);
  paperdone();
  return length;
}

size_t MonospaceFontFile(char* buffer, size_t size) {
  constexpr const char* kFamily = "DejaVu Sans Mono";
  if (!FcInit()) return 0;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
  if (!pattern) return 0;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  size_t length = 0;
  if (match) {
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(family), kFamily) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      length = CopyOut(reinterpret_cast<const char*>(path), buffer, size);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return length;
}

}  // namespace

// A document being drawn: one surface, the font chosen once.
struct SeekerPdf {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  cairo_font_face_t* face = nullptr;
  SeekerWriteFn write = nullptr;
  void* context = nullptr;
  bool refused = false;   // the write function refused bytes: nothing more is offered
  bool dropping = false;  // the document is given up: nothing more reaches the writer
};

namespace {

cairo_status_t WritePdf(void* closure, const unsigned char* data, unsigned int length) {
  auto* pdf = static_cast<SeekerPdf*>(closure);
  if (pdf->dropping) return CAIRO_STATUS_SUCCESS;
  if (pdf->refused || pdf->write(pdf->context, data, length) != 0) {
    pdf->refused = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

void FreePdf(SeekerPdf* pdf) {
  if (pdf->cr) cairo_destroy(pdf->cr);
  if (pdf->surface) {
    cairo_surface_finish(pdf->surface);
    cairo_surface_destroy(pdf->surface);
  }
  if (pdf->face) cairo_font_face_destroy(pdf->face);
  Free(pdf);
}

SeekerPdf* PdfOpen(double width, double height, const char* fontFile, SeekerWriteFn write, void* context) {
  auto* pdf = Make<SeekerPdf>();
  if (pdf == nullptr) return nullptr;
  pdf->write = write;
  pdf->context = context;
  pdf->surface = cairo_pdf_surface_create_for_stream(WritePdf, pdf, width, height);
  pdf->cr = cairo_create(pdf->surface);
  if (cairo_status(pdf->cr) == CAIRO_STATUS_NO_MEMORY) {
    pdf->dropping = true;
    FreePdf(pdf);
    return nullptr;
  }
  if (fontFile != nullptr) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(fontFile));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    pdf->face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    cairo_set_font_face(pdf->cr, pdf->face);
  } else {
    cairo_select_font_face(pdf->cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  }
  cairo_set_source_rgb(pdf->cr, 0, 0, 0);
  return pdf;
}

void PdfFontSize(SeekerPdf* pdf, double points) { cairo_set_font_size(pdf->cr, points); }

void PdfText(SeekerPdf* pdf, double x, double baseline, const char* utf8) {
  cairo_move_to(pdf->cr, x, baseline);
  cairo_show_text(pdf->cr, utf8);
}

void PdfEndPage(SeekerPdf* pdf) { cairo_show_page(pdf->cr); }

SeekerModuleStatus PdfFinish(SeekerPdf* pdf) {
  cairo_destroy(pdf->cr);
  pdf->cr = nullptr;
  cairo_surface_finish(pdf->surface);
  const cairo_status_t status = cairo_surface_status(pdf->surface);
  const bool refused = pdf->refused;
  pdf->dropping = true;
  FreePdf(pdf);
  if (refused || status == CAIRO_STATUS_WRITE_ERROR) return kModuleWriteFailed;
  if (status == CAIRO_STATUS_NO_MEMORY) return kModuleNoMemory;
  return status == CAIRO_STATUS_SUCCESS ? kModuleOk : kModuleWriteFailed;
}

void PdfDrop(SeekerPdf* pdf) {
  pdf->dropping = true;
  FreePdf(pdf);
}

}  // namespace

struct SeekerBook {
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* bold = nullptr;
};

namespace {

// The library's failures are failures to write the file (its own temporary
// files and the workbook) or to get memory for it.
SeekerModuleStatus StatusOf(lxw_error error) {
  if (error == LXW_NO_ERROR) return kModuleOk;
  return error == LXW_ERROR_MEMORY_MALLOC_FAILED ? kModuleNoMemory : kModuleWriteFailed;
}

void BookDrop(SeekerBook* book) {
  if (book->workbook != nullptr) lxw_workbook_free(book->workbook);
  Free(book);
}

SeekerModuleStatus BookOpen(const char* path, const char* sheetName, const char* title, const char* subject,
                            SeekerBook** out) {
  *out = nullptr;
  auto* book = Make<SeekerBook>();
  if (book == nullptr) return kModuleNoMemory;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  book->workbook = workbook_new_opt(path, &options);
  if (book->workbook == nullptr) {
    BookDrop(book);
    return kModuleNoMemory;
  }
  book->sheet = workbook_add_worksheet(book->workbook, sheetName);
  if (book->sheet == nullptr) {
    BookDrop(book);
    return kModuleWriteFailed;
  }
  lxw_doc_properties properties{};
  properties.title = const_cast<char*>(title);
  properties.subject = const_cast<char*>(subject);
  const SeekerModuleStatus status = StatusOf(workbook_set_properties(book->workbook, &properties));
  if (status != kModuleOk) {
    BookDrop(book);
    return status;
  }
  book->bold = workbook_add_format(book->workbook);
  format_set_bold(book->bold);
  worksheet_freeze_panes(book->sheet, 1, 0);
  *out = book;
  return kModuleOk;
}

SeekerModuleStatus BookColumn(SeekerBook* book, unsigned column, double width, const char* heading) {
  const auto c = static_cast<lxw_col_t>(column);
  const SeekerModuleStatus status = StatusOf(worksheet_set_column(book->sheet, c, c, width, nullptr));
  if (status != kModuleOk) return status;
  return StatusOf(worksheet_write_string(book->sheet, 0, c, heading, book->bold));
}

SeekerModuleStatus BookText(SeekerBook* book, unsigned row, unsigned column, const char* utf8) {
  return StatusOf(worksheet_write_string(book->sheet, row, static_cast<lxw_col_t>(column), utf8, nullptr));
}

SeekerModuleStatus BookNumber(SeekerBook* book, unsigned row, unsigned column, double value) {
  return StatusOf(worksheet_write_number(book->sheet, row, static_cast<lxw_col_t>(column), value, nullptr));
}

SeekerModuleStatus BookClose(SeekerBook* book, unsigned lastRow, unsigned columns) {
  SeekerModuleStatus status = kModuleOk;
  if (columns > 0) {
    status = StatusOf(worksheet_autofilter(book->sheet, 0, 0, lastRow, static_cast<lxw_col_t>(columns - 1)));
  }
  // The library keeps the rows in a scratch file of its own whose writes it
  // does not check: a full disk there would leave a damaged workbook.
  std::FILE* rows = book->sheet->optimize_tmpfile;
  if (status == kModuleOk && rows != nullptr && (std::fflush(rows) != 0 || std::ferror(rows) != 0)) {
    status = kModuleWriteFailed;
  }
  if (status != kModuleOk) {
    BookDrop(book);
    return status;
  }
  lxw_workbook* workbook = book->workbook;
  book->workbook = nullptr;
  Free(book);
  return StatusOf(workbook_close(workbook));
}

constexpr SeekerOutputModule kTable = {
    seeker::kSeekerOutputModuleVersion,
    SystemPaperName,
    MonospaceFontFile,
    PdfOpen,
    PdfFontSize,
    PdfText,
    PdfEndPage,
    PdfFinish,
    PdfDrop,
    BookOpen,
    BookColumn,
    BookText,
    BookNumber,
    BookClose,
    BookDrop,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SeekerOutputModule* seeker_output_module(void) {
  return &kTable;
}

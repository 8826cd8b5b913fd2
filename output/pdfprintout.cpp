// Drawing a printout's pages with cairo's PDF surface: one surface for the
// document, the font chosen once, each line shown where the placer puts it.
#include "output/pdfprintout.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <exception>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/paper.h"
#include "platform/textoutput.h"

namespace seeker {

struct PdfPrintout::Drawing : PageSink {
  std::optional<TextOutput> out;  // the file, or else
  std::string* memory = nullptr;  // the document's bytes kept in memory
  std::exception_ptr failure;  // what the file raised inside cairo's write
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  cairo_font_face_t* face = nullptr;
  FontMetrics metrics;
  PaperSize paper;
  std::unique_ptr<PrintoutPlacer> placer;
  std::string utf8;

  Drawing(const std::filesystem::path* file, std::string* bytes, const LabelSheet* sheet, int startLabel)
      : memory(bytes), paper(sheet ? sheet->paper : PaperNamed(SystemPaperName())) {
    if (file) out.emplace(HostFile{*file}, TextOutput::Mode::Replace);
    else memory->clear();
    surface = cairo_pdf_surface_create_for_stream(Write, this, paper.width.points(), paper.height.points());
    cr = cairo_create(surface);
    const std::string font = MonospaceFontFile();
    if (!font.empty()) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(font.c_str()));
      FcPatternAddInteger(pattern, FC_INDEX, 0);
      face = cairo_ft_font_face_create_for_pattern(pattern);
      FcPatternDestroy(pattern);
      cairo_set_font_face(cr, face);
    } else {
      cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (sheet) {
      placer = std::make_unique<PrintoutPlacer>(*sheet, startLabel, metrics, *this);
    } else {
      placer = std::make_unique<PrintoutPlacer>(paper, metrics, *this);
    }
    cairo_set_font_size(cr, placer->placement().fontSize);
  }

  ~Drawing() override {
    if (cr) cairo_destroy(cr);
    if (surface) {
      // The document is dropped: nothing more reaches the file.
      failure = nullptr;
      dropping = true;
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
    }
    if (face) cairo_font_face_destroy(face);
  }

  bool dropping = false;

  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Drawing*>(closure);
    if (self->dropping || self->failure) return self->dropping ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    try {
      const std::string_view piece(reinterpret_cast<const char*>(data), length);
      if (self->out) self->out->Write(piece);
      else self->memory->append(piece);
    } catch (...) {
      self->failure = std::current_exception();
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void Check() {
    if (failure) std::rethrow_exception(failure);
  }

  void BeginPage() override {}
  void Text(double x, double baseline, std::string_view text) override {
    utf8 = Cp437ToUtf8(text);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
  }
  void EndPage() override { cairo_show_page(cr); }
};

PdfPrintout::PdfPrintout(const std::filesystem::path& file, const LabelSheet* sheet, int startLabel)
    : drawing_(std::make_unique<Drawing>(&file, nullptr, sheet, startLabel)) {}

PdfPrintout::PdfPrintout(std::string& memory, const LabelSheet* sheet, int startLabel)
    : drawing_(std::make_unique<Drawing>(nullptr, &memory, sheet, startLabel)) {}

PdfPrintout::~PdfPrintout() = default;

void PdfPrintout::Take(std::string_view bytes) {
  drawing_->placer->Take(bytes);
  drawing_->Check();
}

void PdfPrintout::Commit() {
  Drawing& d = *drawing_;
  d.placer->Finish();
  cairo_destroy(d.cr);
  d.cr = nullptr;
  cairo_surface_finish(d.surface);
  d.Check();
  cairo_surface_destroy(d.surface);
  d.surface = nullptr;
  if (d.out) d.out->Commit();
}

int PdfPrintout::pages() const { return drawing_->placer->pages(); }

}  // namespace seeker

// Drawing a printout's pages through the output module's PDF document: one
// document, the font chosen once, each line shown where the placer puts it.
#include "output/pdfprintout.h"

#include <exception>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/outputmodule.h"
#include "platform/paper.h"
#include "platform/textoutput.h"

namespace seeker {

// Draws a printout as a PDF. Bytes given to Take pass through the placer, which calls back into
// this sink; Text and EndPage hand the result to the output module, whose bytes return through
// Write to the file or the string. An exception in Write is stored in failure and raised by Check
// once the module has returned. The object's address serves as the module's closure and the
// placer's sink, so it must not move.
struct PdfPrintout::Drawing : PageSink {
  const SeekerOutputModule& lib;
  std::optional<TextOutput> out;  // the file, or else
  std::string* memory = nullptr;  // the document's bytes kept in memory
  std::exception_ptr failure;     // what the file raised inside the document's write
  SeekerPdf* pdf = nullptr;
  FontMetrics metrics;
  PaperSize paper;
  std::unique_ptr<PrintoutPlacer> placer;
  std::string utf8;

  Drawing(const std::filesystem::path* file, std::string* bytes, const LabelSheet* sheet, int startLabel)
      : lib(OutputModule()), memory(bytes), paper(sheet ? sheet->paper : PaperNamed(SystemPaperName())) {
    const std::string font = MonospaceFontFile();
    if (file) out.emplace(HostFile{*file}, TextOutput::Mode::Replace);
    else memory->clear();
    pdf = lib.pdfOpen(paper.width.points(), paper.height.points(), font.empty() ? nullptr : font.c_str(), Write,
                      this);
    if (pdf == nullptr) Raise(kErrOutOfMemory);
    if (sheet) {
      placer = std::make_unique<PrintoutPlacer>(*sheet, startLabel, metrics, *this);
    } else {
      placer = std::make_unique<PrintoutPlacer>(paper, metrics, *this);
    }
    lib.pdfFontSize(pdf, placer->placement().fontSize);
  }

  // A document given up: nothing more reaches the file, whose temporary
  // file the TextOutput removes.
  ~Drawing() override {
    // Null once Commit has handed the document to pdfFinish, so it is not dropped as well.
    if (pdf) lib.pdfDrop(pdf);
  }

  static int Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<Drawing*>(closure);
    try {
      const std::string_view piece(reinterpret_cast<const char*>(data), length);
      if (self->out) self->out->Write(piece);
      else self->memory->append(piece);
    } catch (...) {
      self->failure = std::current_exception();
      return 1;
    }
    return 0;
  }

  void Check() {
    // The failure is not cleared, so a later check raises it again.
    if (failure) std::rethrow_exception(failure);
  }

  // Nothing is sent when a page starts; pdfEndPage alone divides the pages.
  void BeginPage() override {}
  void Text(double x, double baseline, std::string_view text) override {
    utf8 = Cp437ToUtf8(text);
    lib.pdfText(pdf, x, baseline, utf8.c_str());
  }
  void EndPage() override { lib.pdfEndPage(pdf); }
};

PdfPrintout::PdfPrintout(const std::filesystem::path& file, const LabelSheet* sheet, int startLabel)
    : drawing_(std::make_unique<Drawing>(&file, nullptr, sheet, startLabel)) {}

// The string is emptied first and must outlive the drawing, which keeps its address.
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
  SeekerPdf* pdf = d.pdf;
  // From here on there is no document to draw into, so every Take comes before Commit, and Commit
  // runs once.
  d.pdf = nullptr;
  const SeekerModuleStatus status = d.lib.pdfFinish(pdf);
  // Checked before the status, so that the file's own error is raised rather than the module's.
  d.Check();
  CheckModuleStatus(status);
  if (d.out) d.out->Commit();
}

int PdfPrintout::pages() const { return drawing_->placer->pages(); }

}  // namespace seeker

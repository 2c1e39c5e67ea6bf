#pragma once

#include "reading/evaluation.h"
#include "reading/photo_text.h"
#include "repair/repair.h"

#include <optional>
#include <string>
#include <vector>

class RecognitionProgress;
class StoreModule;

// One way of preparing and recognising a receipt photo.
struct PhotoVariant {
    bool paper = true;     // cut out and straighten the paper when it is found
    bool prepared = true;  // deskew and flatten the lighting
    int page_mode = 6;     // tesseract's page segmentation mode
    std::string languages; // "rus+eng"
    // The engine binarises by local contrast (Sauvola) rather than by one
    // threshold for the whole image (Otsu).
    bool local_threshold = true;
    // The image smoothed a little first, so that the dots of a sharp thermal
    // print join into the strokes the engine reads.
    bool softened = false;
    // Where no paper is found, this paper variant reads the whole frame
    // softened instead: such photos are often only the paper, taken flat and
    // sharp.
    bool softens_frame = false;

    // "paper, flattened, mode 6, rus+eng, local threshold"
    std::string describe() const;
};

// A text line of one reading of a photo, and the place on the photo it was
// read from.
struct ReadLine {
    std::string text; // UTF-8
    // In the pixels of the photo as the user sees it (upright after its
    // orientation tag): the smallest rectangle that holds the line.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What one variant read in a photo.
struct PhotoReading {
    PhotoVariant variant;
    // UTF-8, without blank lines: its lines, each ended by a line feed.
    std::string text;
    std::vector<ReadLine> lines; // the text's lines, in its order
};

// What receipt photo mode made of a photo.
struct PhotoText {
    // The chosen variant's text as recognised, UTF-8, without blank lines.
    std::string text;
    // That text repaired (repair_receipt_text with the store module and the
    // QR code's total): what the user should see, with the repair's changes.
    RepairResult repair;
    PhotoVariant variant;
    // How the store module read the repaired text; no value without a module
    // or when no variant's text gave goods.
    std::optional<Evaluation> evaluation;
    // Which of the modules given read it so (0 with one module).
    std::size_t module = 0;
    // Whether the paper was found and straightened.
    bool paper_found = false;
    // The height of a capital letter on the photo, in its own pixels.
    std::optional<double> text_height;
    // The letters are smaller than the engine reads reliably: the photo should
    // be taken closer.
    bool too_coarse = false;
    // The receipt's QR code, and the total it carries when it is a receipt's.
    std::optional<std::string> qr_code;
    std::optional<long long> code_total_kopecks;
    // Every reading made, in the order of variants(); thrifty leaves out
    // those it did not need. `chosen` is the index of the one the text is.
    std::vector<PhotoReading> readings;
    std::size_t chosen = 0;
    // The size of the photo as the user sees it.
    int width = 0;
    int height = 0;
};

// How many readings of a photo recognition spends. Thorough runs the variants
// side by side, the quickest answer for one photo: a first round (the plain
// variant and, where the paper was found, the paper's variant that most often
// reads best) at once, the others beside it at the lowest priority, stopped
// unread where the first round's text put together line by line reads whole
// (every goods line confirmed, adding up to the receipt's total). Thrifty
// decides the same way one engine at a time: the paper's variant, then the
// plain one where that alone does not read whole, then the others where the
// two do not; it costs a fifth as much where the first one reads and never
// takes more than one core, the better for many photos at once. Both choose
// alike.
enum class PhotoEffort { thorough, thrifty };

// A receipt photo recognised the way phones see receipts: the paper found
// and straightened, the lighting flattened, and several variants of
// preparation and page segmentation recognised in parallel; each text is
// repaired, and the variant whose repaired text `module` reads best by the
// receipt's own arithmetic is kept.
// CheckImage is the plain engine call beside it.
class ReceiptPhoto {
public:
    // Stores the path (UTF-8 bytes); nothing is opened here.
    explicit ReceiptPhoto(std::string path);

    // Recognises the photo. Each variant runs on a thread of its own with a
    // single-threaded engine; the call returns when all have ended. With no
    // module, or when no variant's text gives goods, the text is that of the
    // plain variant (the whole frame, mode 3, Russian). `progress`, when
    // given, is driven from 0 to 100 and may cancel the recognition from
    // another thread. Throws std::runtime_error when the image cannot be read
    // or the engine does not start, ImageTooLarge (image/image_size.h) for an
    // image too large to recognise, RecognitionCancelled after a cancel.
    PhotoText recognise(const StoreModule* module, RecognitionProgress* progress = nullptr) const;
    // The same with several store modules, for a receipt whose store is not
    // known: each variant's text is repaired and read with each module, and
    // the pair that reads best is kept (ties: the earlier variant, then the
    // earlier module). `module` of the result says which.
    PhotoText recognise(const std::vector<const StoreModule*>& modules,
                        RecognitionProgress* progress = nullptr,
                        PhotoEffort effort = PhotoEffort::thorough) const;

    // The variants recognise() runs, the plain one last.
    static const std::vector<PhotoVariant>& variants();

private:
    std::string path;
};

// The photo's text put together line by line from its readings
// (read_photo_readings) and read with the store its chosen reading was read
// with: the module among `modules` that read it, else the automatic reading.
ChosenPhotoText photo_text_read(const PhotoText& photo,
                                const std::vector<const StoreModule*>& modules);

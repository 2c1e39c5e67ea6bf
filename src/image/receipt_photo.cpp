#include "image/receipt_photo.h"

#include "check/receipt_code.h"
#include "image/engine.h"
#include "image/engine_memory.h"
#include "image/engine_messages.h"
#include "image/engine_monitor.h"
#include "image/orientation.h"
#include "image/photo_preparation.h"
#include "image/qr_scan.h"
#include "parser/module.h"
#include "utils/tasks.h"
#include "utils/utils.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// Preparation takes this share of the progress, the engines the rest.
constexpr int prepared_percent = 10;

// An engine started for `variant`, ready for an image: starting it loads the
// language models, which takes as long as preparing a photo.
Engine started_engine(const PhotoVariant& variant) {
    Engine engine(new tesseract::TessBaseAPI());
    if (engine->Init(nullptr, variant.languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("The text recognition engine could not start: the language data "
                                 "for tesseract is missing (Debian packages tesseract-ocr-rus "
                                 "and tesseract-ocr-eng)");
    engine->SetPageSegMode(static_cast<tesseract::PageSegMode>(variant.page_mode));
    if (variant.prepared)
        engine->SetVariable("preserve_interword_spaces", "1");
    return engine;
}

struct EngineText {
    std::string text;
    std::vector<std::pair<std::string, cv::Rect>> lines; // on the image read
};

// The text lines the engine found, blank ones left out, with their boxes;
// the same text as GetUTF8Text gives, without its blank lines.
EngineText text_lines(tesseract::TessBaseAPI& engine) {
    EngineText out;
    const std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
    if (!it)
        return out;
    do {
        if (it->Empty(tesseract::RIL_TEXTLINE))
            continue;
        // As GetUTF8Text does: pictures and rules hold no text.
        switch (it->BlockType()) {
        case tesseract::PT_FLOWING_IMAGE:
        case tesseract::PT_HEADING_IMAGE:
        case tesseract::PT_PULLOUT_IMAGE:
        case tesseract::PT_HORZ_LINE:
        case tesseract::PT_VERT_LINE:
            continue;
        default:
            break;
        }
        const TextBuffer line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!line)
            continue;
        std::string text = line.get();
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.find_first_not_of(" \t\r\f") == std::string::npos)
            continue;
        int left = 0, top = 0, right = 0, bottom = 0;
        it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
        out.text += text;
        out.text += '\n';
        out.lines.emplace_back(text, cv::Rect(cv::Point(left, top), cv::Point(right, bottom)));
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return out;
}

EngineText recognise_grey(tesseract::TessBaseAPI& engine, const cv::Mat& grey,
                          const PhotoVariant& variant, EngineMonitor& monitor) {
    // The local threshold's window must fit the image; on images of a few
    // pixels the engine's binariser fails and leaks.
    if (variant.local_threshold && std::min(grey.cols, grey.rows) >= 32)
        engine.SetVariable("thresholding_method", "2");
    // The engine copies the pixels; `grey` stays the caller's. Its image
    // library does not check its allocations.
    require_engine_memory(grey);
    engine.SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step));
    engine.Recognize(monitor.get());
    monitor.throw_if_stopped();
    // An engine that hands over no text, as its local threshold does on an
    // image of a few pixels, has simply read nothing in this variant.
    return text_lines(engine);
}

// A variant's text repaired and read by the store module.
struct Reading {
    RepairResult repair;
    std::optional<Evaluation> evaluation;
};

Reading read(const StoreModule* module, const std::string& text,
             std::optional<long long> code_total) {
    Reading r;
    r.repair = repair_receipt_text(from_utf8(text), module, code_total);
    if (module != nullptr) {
        try {
            r.evaluation = evaluate(*module, r.repair.text, code_total);
        } catch (const std::exception&) {
            // A module that fails on this text reads nothing in it.
        }
    }
    return r;
}

const cv::Mat& image_for(const PreparedPhoto& photo, const PhotoVariant& variant) {
    if (!variant.prepared)
        return photo.frame;
    return variant.paper && !photo.paper_flat.empty() ? photo.paper_flat : photo.frame_flat;
}

const ImageMap& map_for(const PreparedPhoto& photo, const PhotoVariant& variant) {
    if (!variant.prepared)
        return photo.frame_map;
    return variant.paper && !photo.paper_flat.empty() ? photo.paper_flat_map : photo.frame_flat_map;
}

// Reports the mean of the engines' progress as the whole recognition's.
class Progresses {
public:
    Progresses(RecognitionProgress& progress, std::size_t engines)
        : progress(progress)
        , percents(engines) {}

    void report(std::size_t engine, int percent) {
        percents[engine].store(percent, std::memory_order_relaxed);
        int sum = 0;
        for (const std::atomic<int>& p : percents)
            sum += p.load(std::memory_order_relaxed);
        progress.set_percent(prepared_percent + (100 - prepared_percent) * sum /
                                                    (100 * static_cast<int>(percents.size())));
    }

private:
    RecognitionProgress& progress;
    std::vector<std::atomic<int>> percents;
};

} // namespace

std::string PhotoVariant::describe() const {
    std::string out = paper ? "paper" : "whole frame";
    out += prepared ? ", flattened" : ", plain";
    out += ", mode " + std::to_string(page_mode) + ", " + languages;
    out += local_threshold ? ", local threshold" : ", global threshold";
    return out;
}

ReceiptPhoto::ReceiptPhoto(std::string path)
    : path(std::move(path)) {}

const std::vector<PhotoVariant>& ReceiptPhoto::variants() {
    // In the order of how often each reads best on receipt photos; the
    // paper's first variant reads without the English data, which turns
    // Cyrillic letters of Latin shape ("НДС", "шт") into Latin ones.
    static const std::vector<PhotoVariant> all = {
        {true, true, 6, "rus", true},      {false, true, 6, "rus+eng", true},
        {false, true, 3, "rus+eng", true}, {true, true, 6, "rus+eng", false},
        {false, false, 3, "rus", false},
    };
    return all;
}

PhotoText ReceiptPhoto::recognise(const StoreModule* module, RecognitionProgress* progress) const {
    return recognise(std::vector<const StoreModule*>{module}, progress);
}

PhotoText ReceiptPhoto::recognise(const std::vector<const StoreModule*>& given,
                                  RecognitionProgress* progress, PhotoEffort effort) const {
    // Without modules the texts are repaired without one, as with a null one.
    const std::vector<const StoreModule*> modules =
        given.empty() ? std::vector<const StoreModule*>{nullptr} : given;
    RecognitionProgress own;
    RecognitionProgress& shared = progress != nullptr ? *progress : own;
    const std::vector<PhotoVariant>& all = variants();
    silence_engine_messages();

    // The engines start while the photo is prepared; each then waits for it,
    // the plain variant only for the frame as it was taken, which comes
    // first, so that its reading, the longest, runs while the others' images
    // are prepared.
    PreparedPhoto photo;
    PlainFrame plain;
    std::promise<void> ready, frame;
    const std::shared_future<void> prepared = ready.get_future().share();
    const std::shared_future<void> frame_ready = frame.get_future().share();
    bool frame_given = false;
    bool ready_given = false;
    Progresses progresses(shared, all.size());
    std::vector<std::optional<EngineText>> texts(all.size());
    TaskGroup engines;
    // Whatever leaves here, no engine is left waiting for a photo that will
    // not come: they are told so before the group joins them. The caller's
    // progress is left alone, so that a failure is never taken for a cancel.
    struct Release {
        ~Release() {
            if (!frame_given)
                frame.set_exception(std::make_exception_ptr(RecognitionCancelled()));
            if (!ready_given)
                ready.set_exception(std::make_exception_ptr(RecognitionCancelled()));
        }
        std::promise<void>& frame;
        bool& frame_given;
        std::promise<void>& ready;
        bool& ready_given;
    } release{frame, frame_given, ready, ready_given};
    const auto launch = [&](std::size_t i) {
        engines.start([&, i] {
            // The variants run side by side, one engine each; the engine's
            // own OpenMP threads would only compete with them.
            omp_set_max_active_levels(0);
            Engine engine = started_engine(all[i]);
            try {
                (all[i].prepared ? prepared : frame_ready).get();
            } catch (...) {
                // The photo could not be had; the caller reports why.
                return;
            }
            // Without the paper, a paper variant would repeat the frame's.
            if (all[i].paper && all[i].prepared && photo.paper_flat.empty()) {
                progresses.report(i, 100);
                return;
            }
            EngineMonitor monitor(shared, [&progresses, i](int p) { progresses.report(i, p); });
            texts[i] = recognise_grey(
                *engine, all[i].prepared ? image_for(photo, all[i]) : plain.grey, all[i], monitor);
        });
    };
    // A stop from outside (cancel, the time limit) is the failure to report,
    // before what it made the engines throw.
    const auto join = [&] {
        try {
            engines.join();
        } catch (...) {
            shared.throw_if_stopped();
            throw;
        }
        shared.throw_if_stopped();
    };
    const bool thrifty = effort == PhotoEffort::thrifty;
    // Thorough, the engines start while the photo is prepared.
    if (!thrifty) {
        for (std::size_t i = 0; i < all.size(); ++i)
            launch(i);
    }

    PhotoText out;
    PhotoPaper paper;
    TaskGroup turning;
    int needed_turn = 0;
    try {
        const cv::Mat bgr = load_photo(path);
        plain = plain_frame(bgr);
        if (shared.cancelled())
            throw RecognitionCancelled();
        frame_given = true;
        frame.set_value();
        paper = paper_of(bgr);
        // Thorough, which way up the text stands is told beside the readings
        // of the photo as it stands, upright as most photos are; turned, it
        // is read again. Thrifty, it is told first.
        if (thrifty) {
            photo = prepare_photo(paper, plain, upright_turn(paper.text()));
        } else {
            turning.start([&paper, &needed_turn] {
                // Its engines each on one thread, as the variants'.
                omp_set_max_active_levels(0);
                needed_turn = upright_turn(paper.text());
            });
            photo = prepare_photo(paper, plain, 0);
        }
        shared.set_percent(prepared_percent);
        shared.throw_if_stopped();
        ready_given = true;
        ready.set_value();
    } catch (...) {
        if (!frame_given) {
            frame_given = true;
            frame.set_exception(std::current_exception());
        }
        if (!ready_given) {
            ready_given = true;
            ready.set_exception(std::current_exception());
        }
        throw;
    }
    // Thrifty, the first variant that applies to the photo reads alone, and
    // the others only when its reading does not add up.
    std::size_t first_variant = 0;
    if (thrifty) {
        while (first_variant + 1 < all.size() && all[first_variant].paper &&
               all[first_variant].prepared && photo.paper_flat.empty())
            ++first_variant;
        launch(first_variant);
    }
    // The code is looked for while the engines read.
    out.qr_code = qr_code_in(photo.frame);
    join();
    turning.join();
    if (needed_turn != 0) {
        photo = prepare_photo(paper, plain, needed_turn);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i].prepared)
                continue;
            texts[i].reset();
            launch(i);
        }
        join();
    }

    out.paper_found = !photo.paper_flat.empty();
    out.text_height = photo.text_height;
    out.too_coarse = photo.text_height && *photo.text_height < min_text_height;
    if (out.qr_code) {
        try {
            out.code_total_kopecks = ReceiptCode::parse(*out.qr_code).total_kopecks;
        } catch (const std::exception&) {
            // A code that is not a receipt's gives no total.
        }
    }

    // One reading per variant and module, variant by variant.
    std::vector<std::optional<Reading>> readings;
    std::vector<std::optional<Evaluation>> evaluations;
    const auto read_all = [&] {
        readings.clear();
        evaluations.clear();
        for (const std::optional<EngineText>& text : texts) {
            for (const StoreModule* module : modules) {
                readings.push_back(
                    text ? std::optional<Reading>(read(module, text->text, out.code_total_kopecks))
                         : std::nullopt);
                evaluations.push_back(readings.back() ? readings.back()->evaluation : std::nullopt);
            }
        }
    };
    read_all();
    if (thrifty) {
        // The others are read unless the first already reads as well as any
        // could, its goods adding up to the receipt's total; thrifty so
        // chooses what thorough does, the first reading of the best fit.
        const std::optional<std::size_t> first = best_reading(evaluations);
        if (!first || evaluations[*first]->fit() != Fit::total_adds_up) {
            // One engine at a time: the photos read side by side already
            // keep the cores busy.
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (i == first_variant)
                    continue;
                launch(i);
                join();
            }
            read_all();
        }
    }
    // The plain variant, last, with the first module is the one to fall back on.
    const std::optional<std::size_t> read_best = best_reading(evaluations);
    const std::size_t best = read_best.value_or((all.size() - 1) * modules.size());
    out.text = texts[best / modules.size()] ? texts[best / modules.size()]->text : std::string();
    out.variant = all[best / modules.size()];
    out.width = photo.size.width;
    out.height = photo.size.height;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!texts[i])
            continue;
        if (i == best / modules.size())
            out.chosen = out.readings.size();
        PhotoReading reading;
        reading.variant = all[i];
        reading.text = texts[i]->text;
        const ImageMap& map = map_for(photo, all[i]);
        for (const auto& [text, box] : texts[i]->lines) {
            const cv::Rect place = map.back(box, photo.size);
            reading.lines.push_back({text, place.x, place.y, place.width, place.height});
        }
        out.readings.push_back(std::move(reading));
    }
    out.module = best % modules.size();
    if (readings[best])
        out.repair = readings[best]->repair;
    if (read_best)
        out.evaluation = evaluations[best];
    shared.set_percent(100);
    return out;
}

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

#include <opencv2/imgproc.hpp>
#include <sys/resource.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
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

// `variant` as it reads `photo`.
PhotoVariant as_read(const PhotoVariant& variant, const PreparedPhoto& photo) {
    if (!variant.softens_frame || !variant.paper || !photo.paper_flat.empty())
        return variant;
    PhotoVariant out = variant;
    out.paper = false;
    out.softened = true;
    return out;
}

// The image a prepared variant, as read, reads; softened, smoothed by about
// a twentieth of the text's height, which preparation brings near 20 pixels.
cv::Mat image_for(const PreparedPhoto& photo, const PhotoVariant& variant) {
    const cv::Mat& image =
        variant.paper && !photo.paper_flat.empty() ? photo.paper_flat : photo.frame_flat;
    if (!variant.softened || image.empty())
        return image;
    cv::Mat out;
    cv::GaussianBlur(image, out, cv::Size(), 1.0);
    return out;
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

// This thread runs only where no other wants the core, so that a reading that
// may not be needed never slows one that is.
void take_lowest_priority() {
    // Failing, it merely runs as the others do.
    static_cast<void>(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19));
}

// Every goods line confirmed and the goods adding up to the receipt's total.
bool reads_whole(const ReceiptResult& result) {
    return result.has_goods() && result.verdict() == Verdict::adds_up &&
           std::none_of(result.lines.begin(), result.lines.end(), [](const GoodsLine& line) {
               return line.confirmation == Confirmation::none;
           });
}

} // namespace

std::string PhotoVariant::describe() const {
    std::string out = paper ? "paper" : "whole frame";
    out += prepared ? ", flattened" : ", plain";
    out += ", mode " + std::to_string(page_mode) + ", " + languages;
    out += local_threshold ? ", local threshold" : ", global threshold";
    if (softened)
        out += ", softened";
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
        {false, true, 3, "rus+eng", true}, {true, true, 6, "rus+eng", false, false, true},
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
    const bool thrifty = effort == PhotoEffort::thrifty;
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
    // The first round: the paper's first variant, where the paper was found
    // (known before the prepared photo is given to the engines), and the
    // plain one. The others are spares: read
    // only where the first round's text does not read whole. Thorough starts
    // them beside the first round at the lowest priority, on what it leaves
    // of the cores, and stops them unread where they are not needed.
    std::size_t first_variant = 0;
    const std::size_t plain_variant = all.size() - 1;
    const auto in_first_round = [&](std::size_t i) {
        return i == plain_variant || i == first_variant;
    };
    std::atomic<bool> spares_unwanted{false};
    std::mutex ended_mutex;
    std::condition_variable ended_changed;
    std::vector<bool> ended(all.size(), false);
    TaskGroup engines;
    // Whatever leaves here, no engine is left waiting for a photo that will
    // not come: they are told so before the group joins them. The caller's
    // progress is left alone, so that a failure is never taken for a cancel.
    struct Release {
        ~Release() {
            unwanted.store(true);
            if (!frame_given)
                frame.set_exception(std::make_exception_ptr(RecognitionCancelled()));
            if (!ready_given)
                ready.set_exception(std::make_exception_ptr(RecognitionCancelled()));
        }
        std::atomic<bool>& unwanted;
        std::promise<void>& frame;
        bool& frame_given;
        std::promise<void>& ready;
        bool& ready_given;
    } release{spares_unwanted, frame, frame_given, ready, ready_given};
    const auto launch = [&](std::size_t i) {
        {
            const std::lock_guard<std::mutex> lock(ended_mutex);
            ended[i] = false;
        }
        engines.start([&, i] {
            // However the reading ends, whoever waits for it hears of it.
            struct Ended {
                ~Ended() {
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        ended[i] = true;
                    }
                    changed.notify_all();
                }
                std::mutex& mutex;
                std::condition_variable& changed;
                std::vector<bool>& ended;
                std::size_t i;
            } told{ended_mutex, ended_changed, ended, i};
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
            const bool spare = !thrifty && !in_first_round(i);
            // Without the paper, a paper variant would repeat the frame's.
            const PhotoVariant variant = as_read(all[i], photo);
            if ((variant.paper && variant.prepared && photo.paper_flat.empty()) ||
                (spare && spares_unwanted.load())) {
                progresses.report(i, 100);
                return;
            }
            if (spare)
                take_lowest_priority();
            EngineMonitor monitor(
                shared, [&progresses, i](int p) { progresses.report(i, p); },
                spare ? &spares_unwanted : nullptr);
            EngineText text =
                recognise_grey(*engine, variant.prepared ? image_for(photo, variant) : plain.grey,
                               variant, monitor);
            // A spare stopped on the way has read part of the photo only.
            if (!spare || !spares_unwanted.load())
                texts[i] = std::move(text);
            progresses.report(i, 100);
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
    const auto wait_for_first_round = [&] {
        std::unique_lock<std::mutex> lock(ended_mutex);
        // A reading whose thread could not start never ends: the group's
        // join reports it.
        ended_changed.wait(lock, [&] {
            return (ended[first_variant] && ended[plain_variant]) || engines.unstarted();
        });
    };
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
        // Without the paper the plain variant reads alone first: the whole
        // frame's other variants read more slowly and seldom better.
        if (photo.paper_flat.empty())
            first_variant = plain_variant;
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
    // The code is looked for while the engines read.
    out.qr_code = qr_code_in(photo.frame);
    turning.join();
    if (needed_turn != 0) {
        // What was read of the prepared photo as it stood is of no use.
        spares_unwanted.store(true);
        join();
        photo = prepare_photo(paper, plain, needed_turn);
        spares_unwanted.store(false);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i].prepared)
                continue;
            texts[i].reset();
            launch(i);
        }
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
    out.width = photo.size.width;
    out.height = photo.size.height;

    // The readings of the variants `used` into `out`, each text read with
    // each module, and the chosen one among them.
    const auto put_readings = [&](const std::function<bool(std::size_t)>& used) {
        std::vector<std::optional<Reading>> readings;
        std::vector<std::optional<Evaluation>> evaluations;
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (const StoreModule* module : modules) {
                readings.push_back(used(i) && texts[i]
                                       ? std::optional<Reading>(
                                             read(module, texts[i]->text, out.code_total_kopecks))
                                       : std::nullopt);
                evaluations.push_back(readings.back() ? readings.back()->evaluation : std::nullopt);
            }
        }
        // The plain variant with the first module is the one to fall back on,
        // where it is used.
        const std::size_t fallback = used(plain_variant) ? plain_variant : first_variant;
        const std::optional<std::size_t> read_best = best_reading(evaluations);
        const std::size_t best = read_best.value_or(fallback * modules.size());
        const std::size_t chosen = best / modules.size();
        out.text = used(chosen) && texts[chosen] ? texts[chosen]->text : std::string();
        out.variant = as_read(all[chosen], photo);
        out.readings.clear();
        out.chosen = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!used(i) || !texts[i])
                continue;
            if (i == chosen)
                out.chosen = out.readings.size();
            PhotoReading reading;
            reading.variant = as_read(all[i], photo);
            reading.text = texts[i]->text;
            const ImageMap& map = map_for(photo, all[i]);
            for (const auto& [text, box] : texts[i]->lines) {
                const cv::Rect place = map.back(box, photo.size);
                reading.lines.push_back({text, place.x, place.y, place.width, place.height});
            }
            out.readings.push_back(std::move(reading));
        }
        out.module = best % modules.size();
        out.repair = readings[best] ? readings[best]->repair : RepairResult{};
        out.evaluation = read_best ? evaluations[best] : std::nullopt;
        // Where the text put together line by line reads whole, every goods
        // line confirmed and the goods adding up to the receipt's total, no
        // other reading could add to it.
        return reads_whole(photo_text_read(out, modules).result);
    };
    const auto first_alone = [&](std::size_t i) { return i == first_variant; };
    if (thrifty) {
        // One engine at a time: the photos read side by side already keep
        // the cores busy.
        launch(first_variant);
        join();
        if (!put_readings(first_alone)) {
            if (first_variant != plain_variant) {
                launch(plain_variant);
                join();
            }
            if (!put_readings(in_first_round)) {
                for (std::size_t i = 0; i < all.size(); ++i) {
                    if (in_first_round(i))
                        continue;
                    launch(i);
                    join();
                }
                put_readings([](std::size_t) { return true; });
            }
        }
    } else {
        wait_for_first_round();
        shared.throw_if_stopped();
        const bool whole = put_readings(first_alone) || put_readings(in_first_round);
        if (whole)
            spares_unwanted.store(true);
        join();
        if (!whole)
            put_readings([](std::size_t) { return true; });
    }
    shared.set_percent(100);
    return out;
}

ChosenPhotoText photo_text_read(const PhotoText& photo,
                                const std::vector<const StoreModule*>& modules) {
    std::vector<RecognisedReading> readings;
    for (const PhotoReading& reading : photo.readings) {
        RecognisedReading r{from_utf8(reading.text), {}};
        for (const ReadLine& line : reading.lines)
            r.boxes.push_back({line.left, line.top, line.width, line.height});
        readings.push_back(std::move(r));
    }
    const StoreModule* module =
        modules.empty() ? nullptr : modules[std::min(photo.module, modules.size() - 1)];
    return read_photo_readings(readings, photo.chosen,
                               module != nullptr ? StoreChoice::one(*module)
                                                 : StoreChoice::automatic(),
                               photo.code_total_kopecks);
}

#pragma once

// Tesseract writes what it notices along the way ("Estimating resolution as
// 220", "Detected 12 diacritics", "Empty page!!") to standard error, and
// Leptonica under it its warnings. Neither concerns the user: this sends
// them nowhere, for the whole process, before the first engine starts. Safe
// to call from any thread, any number of times.
void silence_engine_messages();

#include "saving/save_writers.h"
#include "saving/text_stream_writer.h"

SaveWriter saveWriterOf(SaveFormat format) {
    switch (format) {
        case SaveFormat::Ansi: return WriteTextStream;
        default: return nullptr;
    }
}

#include "console/printer_channel.h"

#include <exception>

#include "console/number_text.h"

namespace loopcalc {

namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kFirstPrintable = 32;

bool IsPrintable(unsigned char character) {
    return character >= kFirstPrintable;
}

// Printable characters move the column on, a carriage return takes it back to 0, a
// backspace one place back; other control characters (the form feed among them) leave it.
int ColumnAfter(unsigned char character, int column) {
    if (IsPrintable(character)) {
        return column + 1;
    }
    if (character == kCarriageReturn) {
        return 0;
    }
    if (character == kBackspace && column > 0) {
        return column - 1;
    }
    return column;
}

}  // namespace

int PrinterFailureError(PrinterFailure failure) {
    switch (failure) {
        case PrinterFailure::kNone:
            return 0;
        case PrinterFailure::kNotReady:
            return error::kDeviceTimeout;
        case PrinterFailure::kWriteFault:
            return error::kDeviceFault;
        case PrinterFailure::kOutOfPaper:
            return error::kOutOfPaper;
        case PrinterFailure::kNoUnit:
        case PrinterFailure::kSilent:
            return error::kDeviceUnavailable;
        case PrinterFailure::kOther:
            break;
    }
    return error::kDeviceIoError;
}

PrinterChannel::PrintStatement::PrintStatement(PrinterChannel& channel)
    : channel_(channel), uncaughtAtStart_(std::uncaught_exceptions()) {}

// A statement abandoned by an error raised while its items were worked out sends nothing
// more; one that is simply over sends what it holds.
PrinterChannel::PrintStatement::~PrintStatement() noexcept(false) {
    if (std::uncaught_exceptions() > uncaughtAtStart_) {
        channel_.DropUnsent();
        return;
    }
    channel_.Flush();
}

PrinterChannel::PrintStatement& PrinterChannel::PrintStatement::Text(std::string_view text) {
    channel_.PrintItem(text);
    return *this;
}

PrinterChannel::PrintStatement& PrinterChannel::PrintStatement::Number(float value) {
    channel_.PrintItem(FormatSingle(value) + ' ');
    return *this;
}

PrinterChannel::PrintStatement& PrinterChannel::PrintStatement::Tab(int column) {
    channel_.MoveToColumn(column);
    return *this;
}

void PrinterChannel::PrintStatement::EndLine() {
    channel_.SendLineEnd();
    channel_.Flush();
}

PrinterChannel::PrinterChannel(PrinterPort& port) : port_(port) {}

void PrinterChannel::EndDocument(std::string_view title) {
    if (!isOpen_) {
        return;  // nothing was printed
    }
    const PrinterFailure failure = port_.EndDocument(title);
    if (failure != PrinterFailure::kNone) {
        RaiseRunTimeError(PrinterFailureError(failure));
    }
}

void PrinterChannel::Close() {
    if (isOpen_) {
        port_.Close();
        isOpen_ = false;
    }
}

void PrinterChannel::PrintItem(std::string_view text) {
    MakeRoomFor(text.size());
    for (char character : text) {
        Send(static_cast<unsigned char>(character));
    }
}

// An item that does not fit in the room left starts a new line; one that fits exactly stays.
void PrinterChannel::MakeRoomFor(std::size_t length) {
    if (column_ != 0 && static_cast<std::size_t>(width - column_) < length) {
        SendLineEnd();
    }
}

void PrinterChannel::MoveToColumn(int tabColumn) {
    long long target = static_cast<long long>(tabColumn) - 1;
    if (target < 0) {
        target = 0;
    }
    target %= width;
    if (target < column_) {
        SendLineEnd();
    }
    while (column_ < target) {
        Send(' ');
    }
}

void PrinterChannel::SendLineEnd() {
    Send(kCarriageReturn);
}

void PrinterChannel::Send(unsigned char character) {
    // The line feed of a line end went out with its carriage return.
    if (character == kLineFeed && lastWasReturn_) {
        lastWasReturn_ = false;
        StateAfterQueued().lastWasReturn = false;
        return;
    }
    column_ = ColumnAfter(character, column_);
    lastWasReturn_ = false;
    Queue(character);
    if (character == kCarriageReturn) {
        lastWasReturn_ = true;
        Queue(kLineFeed);
    } else if (IsPrintable(character) && column_ >= width) {
        SendLineEnd();
    }
}

PrinterChannel::LineState& PrinterChannel::StateAfterQueued() {
    return unsent_.empty() ? stateBeforeUnsent_ : stateAfter_.back();
}

void PrinterChannel::Queue(unsigned char byte) {
    unsent_.push_back(byte);
    stateAfter_.push_back({column_, lastWasReturn_});
}

// The first character ever sent opens the device. A refused byte raises its error here: the
// bytes before it and the column they reached stand, the rest of the statement is dropped.
void PrinterChannel::Flush() {
    if (unsent_.empty()) {
        return;
    }
    if (!isOpen_) {
        const PrinterFailure failure = port_.Open();
        if (failure != PrinterFailure::kNone) {
            DropUnsent();
            RaiseRunTimeError(PrinterFailureError(failure));
        }
        isOpen_ = true;
    }
    const PortWrite written = port_.Write(unsent_);
    if (written.failure == PrinterFailure::kNone) {
        stateBeforeUnsent_ = stateAfter_.back();
        unsent_.clear();
        stateAfter_.clear();
        return;
    }
    if (written.accepted > 0) {
        stateBeforeUnsent_ = stateAfter_[written.accepted - 1];
    }
    DropUnsent();
    RaiseRunTimeError(PrinterFailureError(written.failure));
}

void PrinterChannel::DropUnsent() {
    column_ = stateBeforeUnsent_.column;
    lastWasReturn_ = stateBeforeUnsent_.lastWasReturn;
    unsent_.clear();
    stateAfter_.clear();
}

}  // namespace loopcalc

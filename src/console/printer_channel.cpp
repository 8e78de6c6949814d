#include "console/printer_channel.h"

#include "console/number_text.h"
#include "console/run_time_error.h"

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
}

PrinterChannel::PrinterChannel(PrinterPort& device) : device_(device) {}

void PrinterChannel::Close() {
    if (isOpen_) {
        device_.Close();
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
        return;
    }
    if (!isOpen_) {
        const PrinterFailure failure = device_.Open();
        if (failure != PrinterFailure::kNone) {
            RaiseRunTimeError(PrinterFailureError(failure));
        }
        isOpen_ = true;
    }
    const int newColumn = ColumnAfter(character, column_);
    Write(character);
    lastWasReturn_ = false;
    column_ = newColumn;
    if (character == kCarriageReturn) {
        Write(kLineFeed);
        lastWasReturn_ = true;
    } else if (IsPrintable(character) && column_ >= width) {
        SendLineEnd();
    }
}

// A refused byte raises its error here: the column and everything sent before it stand.
void PrinterChannel::Write(unsigned char byte) {
    const PrinterFailure failure = device_.WriteByte(byte);
    if (failure != PrinterFailure::kNone) {
        RaiseRunTimeError(PrinterFailureError(failure));
    }
}

}  // namespace loopcalc

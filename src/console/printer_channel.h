// The printer as print statements see it: items and line ends become bytes for the printer
// port, with the column kept, long lines broken at 80 and every refusal of the port raised as
// the run-time error of its failure class. A statement's bytes go to the port in one write.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>
#include <vector>

#include "console/printer_port.h"
#include "console/run_time_error.h"

namespace loopcalc {

// The run-time error number for a failure class of the printer port.
int PrinterFailureError(PrinterFailure failure);

class PrinterChannel {
  public:
    static constexpr int width = 80;

    // One print statement: its items in order, then its end of line. A sheet line is one
    // expression, SelectPrinter().Text(...).Tab(45).Number(...).EndLine(), evaluated from
    // left to right, so that an error leaves it at the failing item and a retry runs it
    // again from SelectPrinter. Its bytes are collected and sent at its end: at EndLine, or,
    // for a statement that stays on its line, when the statement is over. A refusal then
    // counts from the byte the port refused, so paper, column and errors are those of a
    // printer sent one character at a time.
    class PrintStatement {
      public:
        PrintStatement(const PrintStatement&) = delete;
        PrintStatement& operator=(const PrintStatement&) = delete;
        // Sends what the statement has not sent yet, and so may raise its refusal.
        ~PrintStatement() noexcept(false);

        PrintStatement& Text(std::string_view text);
        // Its number text and one space, placed as one item.
        PrintStatement& Number(float value);
        // A number worked out here, after the items before it: when working it out raises
        // an error (an overflow), those items reach the printer first, as they would have
        // one character at a time.
        template <typename Compute>
        requires std::invocable<Compute&> PrintStatement& Number(Compute&& compute) {
            float value = 0.0F;
            try {
                value = compute();
            } catch (const RunTimeError&) {
                channel_.Flush();
                throw;
            }
            return Number(value);
        }
        PrintStatement& Tab(int column);
        void EndLine();

      private:
        friend class PrinterChannel;
        explicit PrintStatement(PrinterChannel& channel);
        PrinterChannel& channel_;
        int uncaughtAtStart_;
    };

    explicit PrinterChannel(PrinterPort& port);

    [[nodiscard]] PrintStatement SelectPrinter() { return PrintStatement(*this); }
    // The end of one document; a spooler sends it as one job here.
    void EndDocument(std::string_view title);
    // When the program ends.
    void Close();

    int column() const { return column_; }
    bool isOpen() const { return isOpen_; }
    bool lastWasReturn() const { return lastWasReturn_; }

  private:
    struct LineState {
        int column = 0;
        bool lastWasReturn = false;
    };

    void PrintItem(std::string_view text);
    void MakeRoomFor(std::size_t length);
    void MoveToColumn(int tabColumn);
    void SendLineEnd();
    void Send(unsigned char character);
    LineState& StateAfterQueued();
    void Queue(unsigned char byte);
    void Flush();
    void DropUnsent();

    PrinterPort& port_;
    bool isOpen_ = false;
    int column_ = 0;  // printable characters since the last carriage return
    bool lastWasReturn_ = false;
    // Bytes of the current statement not yet sent, each with the line state after it, and
    // the line state before the first of them.
    std::vector<unsigned char> unsent_;
    std::vector<LineState> stateAfter_;
    LineState stateBeforeUnsent_;
};

}  // namespace loopcalc

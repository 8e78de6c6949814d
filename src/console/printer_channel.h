// The printer as print statements see it: items and line ends become single bytes for the
// printer device, with the column kept, long lines broken at 80 and every refusal of the
// device raised as the run-time error of its failure class.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/printer_port.h"

namespace loopcalc {

// The run-time error number for a failure class of the printer device.
int PrinterFailureError(PrinterFailure failure);

class PrinterChannel {
  public:
    static constexpr int width = 80;

    // One print statement: its items in order, then its end of line. A sheet line is one
    // expression, SelectPrinter().Text(...).Tab(45).Number(...).EndLine(), evaluated from
    // left to right, so that an error leaves it at the failing item and a retry runs it
    // again from SelectPrinter.
    class PrintStatement {
      public:
        PrintStatement(const PrintStatement&) = delete;
        PrintStatement& operator=(const PrintStatement&) = delete;

        PrintStatement& Text(std::string_view text);
        // Its number text and one space, placed as one item.
        PrintStatement& Number(float value);
        PrintStatement& Tab(int column);
        void EndLine();

      private:
        friend class PrinterChannel;
        explicit PrintStatement(PrinterChannel& channel) : channel_(channel) {}
        PrinterChannel& channel_;
    };

    explicit PrinterChannel(PrinterPort& device);

    [[nodiscard]] PrintStatement SelectPrinter() { return PrintStatement(*this); }
    // When the program ends.
    void Close();

    int column() const { return column_; }
    bool isOpen() const { return isOpen_; }
    bool lastWasReturn() const { return lastWasReturn_; }

  private:
    void PrintItem(std::string_view text);
    void MakeRoomFor(std::size_t length);
    void MoveToColumn(int tabColumn);
    void SendLineEnd();
    void Send(unsigned char character);
    void Write(unsigned char byte);

    PrinterPort& device_;
    bool isOpen_ = false;
    int column_ = 0;  // printable characters since the last carriage return
    bool lastWasReturn_ = false;
};

}  // namespace loopcalc

// The vessel's data buses and the bus interface units on them.
//
// A bus is a named object that records which units are connected to it: bus controllers (the
// commanding side, in the GPCs) and bus terminals (the answering side, in the IDPs, MDMs, EIUs, IMUs
// and MMUs). A device that takes part in bus traffic implements IConnectedToBus; its units forward
// bus events to it.
//
// Traffic:
//   BusController::Transmit(terminal id, command): the command goes to every terminal of the
//     controller's bus that has that bus id; each passes it to its device (IConnectedToBus::BusCommand).
//     A unit on no bus reaches nothing and answers nothing.
//   ShuttleBus::RunCycle(): a whole cycle, run by whoever has traffic waiting (a display processor
//     with a crew entry): every controller's command phase, then every controller's read phase, then
//     the terminal buffers are emptied. Units of a set are visited in connection order.
//   A terminal buffers up to 4096 words a controller reads back (WriteData / ReadData).
//
// The manager owns the buses of one vessel; the vessel wires them once, in its constructor.
#pragma once

#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dps {

class BusController;
class BusTerminal;
class ShuttleBus;

//! One bus command: the word-count field, the address and the mode (meaning by device), a value no
//! device reads, and the data words that go with the command with their count.
struct BusCommandRecord {
    std::uint32_t wordCount = 0;
    std::uint32_t address = 0;
    std::uint32_t mode = 0;
    std::uint32_t unused = 0;
    const std::uint16_t* data = nullptr;
    std::size_t dataCount = 0;  //!< words behind data; nothing past them is read

    //! Data word i; 0 past the end of the data.
    std::uint16_t DataWord(std::size_t i) const { return data != nullptr && i < dataCount ? data[i] : 0; }
};

//! A device's answer to a command: three words.
using BusReply = std::array<std::uint32_t, 3>;

//! The answer every device gives after acting on a command: its three command words unchanged.
inline BusReply EchoReply(const BusCommandRecord& command) {
    return {command.wordCount, command.address, command.mode};
}

//! The bus side of a device.
class IConnectedToBus {
  public:
    virtual ~IConnectedToBus() = default;
    //! A controller of the device starts a cycle.
    virtual void BusCommandPhase(BusController* controller);
    //! A controller of the device reads.
    virtual void BusReadPhase(BusController* controller);
    //! A terminal of the device received a command; no answer when the device cannot give one.
    virtual std::optional<BusReply> BusCommand(BusTerminal* terminal, const BusCommandRecord& command) = 0;
};

//! A bus interface unit, bound to its device by Init and to a bus by ShuttleBus::Connect.
class BIU {
  public:
    static constexpr std::int16_t UNBOUND = -1;

    BIU() = default;
    BIU(const BIU&) = delete;
    BIU& operator=(const BIU&) = delete;
    virtual ~BIU();

    //! Binds the unit to its device; name unique within the device only.
    void Init(AtlantisSubsystem* owner, IConnectedToBus* listener, const std::string& name,
              std::int16_t busID);
    void SetBus(ShuttleBus* bus) { bus_ = bus; }

    virtual std::optional<BusReply> BusCommand(const BusCommandRecord& command) = 0;
    virtual void BusCommandPhase() {}
    virtual void BusReadPhase() {}
    virtual bool IsBusController() const { return false; }
    virtual bool IsBusTerminal() const { return false; }

    AtlantisSubsystem* GetOwner() const { return owner_; }
    IConnectedToBus* GetListener() const { return listener_; }
    const std::string& GetName() const { return name_; }
    ShuttleBus* GetBus() const { return bus_; }
    std::int16_t GetBusID() const { return busID_; }

  protected:
    AtlantisSubsystem* owner_ = nullptr;
    IConnectedToBus* listener_ = nullptr;
    std::string name_;
    ShuttleBus* bus_ = nullptr;
    std::int16_t busID_ = UNBOUND;
};

class BusController : public BIU {
  public:
    //! A command addressed to this controller is answered with its own words.
    std::optional<BusReply> BusCommand(const BusCommandRecord& command) override {
        return EchoReply(command);
    }
    void BusCommandPhase() override;
    void BusReadPhase() override;
    bool IsBusController() const override { return true; }

    //! Sends the command to the terminals of this controller's bus with that bus id; the first answer,
    //! none on no bus or when no terminal answers.
    std::optional<BusReply> Transmit(std::int16_t terminalID, const BusCommandRecord& command) const;
};

class BusTerminal : public BIU {
  public:
    static constexpr std::size_t BUFFER_WORDS = 4096;
    static constexpr std::uint16_t MAX_WRITE_WORDS = 512;  //!< most words one write takes

    //! The device's answer (its command words without a device); none while the terminal is on no bus.
    std::optional<BusReply> BusCommand(const BusCommandRecord& command) override;
    bool IsBusTerminal() const override { return true; }

    //! Appends words for a controller to read; a count outside 1..MAX_WRITE_WORDS takes none, a full
    //! buffer takes what fits. Returns the words taken.
    std::uint16_t WriteData(std::uint16_t count, const std::uint16_t* words);
    //! Copies at most count unread words; returns the number copied.
    virtual std::uint16_t ReadData(std::uint16_t count, std::uint16_t* destination);
    bool ClearBuffer();

    std::uint16_t GetWriteCount() const { return writeCount_; }
    std::uint16_t GetReadIndex() const { return readIndex_; }

  private:
    //! Made by the first write and kept: most terminals of a vessel are never written, and a buffer
    //! in each would cost its pages at construction. Only the words before writeCount_ are read.
    std::unique_ptr<std::uint16_t[]> buffer_;
    std::uint16_t writeCount_ = 0;
    std::uint16_t readIndex_ = 0;
};

class ShuttleBus {
  public:
    explicit ShuttleBus(std::string name) : name_(std::move(name)) {}
    ShuttleBus(const ShuttleBus&) = delete;
    ShuttleBus& operator=(const ShuttleBus&) = delete;
    virtual ~ShuttleBus() = default;

    virtual const std::string& GetName() const { return name_; }
    //! The unit joins the bus (each set holds a unit once); the unit's bus becomes this bus.
    virtual void Connect(BIU* unit);
    virtual void ClearTerminalBuffers();
    virtual void CommandPhase();
    virtual void ReadPhase();
    //! Command phase, read phase, then the terminal buffers are emptied.
    void RunCycle();

    //! The command to every terminal with that bus id, in connection order; the first answer.
    std::optional<BusReply> Deliver(std::int16_t terminalID, const BusCommandRecord& command) const;

    const std::vector<BIU*>& Units() const { return units_; }
    const std::vector<BusController*>& Controllers() const { return controllers_; }
    const std::vector<BusTerminal*>& Terminals() const { return terminals_; }

  private:
    std::string name_;
    std::vector<BIU*> units_;  //!< not owned
    std::vector<BusController*> controllers_;
    std::vector<BusTerminal*> terminals_;
};

class ShuttleBusManager {
  public:
    ShuttleBusManager() = default;
    ShuttleBusManager(const ShuttleBusManager&) = delete;
    ShuttleBusManager& operator=(const ShuttleBusManager&) = delete;
    virtual ~ShuttleBusManager() = default;

    //! The first bus of exactly that name (case counts); null when none.
    ShuttleBus* FindBus(const std::string& name) const;
    //! A new bus of that name; logged.
    ShuttleBus* CreateBus(const std::string& name);
    //! FindBus, else CreateBus.
    ShuttleBus* GetBus(const std::string& name);

    //! The buses in creation order.
    const std::vector<std::unique_ptr<ShuttleBus>>& Buses() const { return buses_; }

  private:
    std::vector<std::unique_ptr<ShuttleBus>> buses_;
};

}  // namespace dps

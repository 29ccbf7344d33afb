// The orbiter's three-phase AC network: inverters that generate the power, named buses that pass on
// what their sources deliver, motor controllers that hand their source's power to a motor in one of
// two directions, and motors that turn it into torque.
//
// An element asks its sources for amplitude, phase value and frequency, and pushes the power it draws
// back up to them, shared in proportion to each source's amplitude. Loads accumulate during a step;
// Propagate moves them to the last-step record, so GetCurrent reports the previous step. Elements
// never look for each other: the vessel wires sources to consumers. No element has scenario state.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eps {

//! One element of the network; phase is 0, 1 or 2.
class IACElement {
  public:
    virtual double GetAmplitude(int phase) const = 0;  //!< [V]
    virtual double GetPhase(int phase) const = 0;
    virtual double GetFrequency(int phase) const = 0;  //!< [rad/s]
    //! Load of the last step divided by the amplitude.
    virtual double GetCurrent(int phase) const = 0;
    //! A third of the power on each phase in turn, up to the first phase that refuses it.
    virtual bool DrawPower(double power) = 0;
    virtual bool DrawPhasePower(int phase, double power) = 0;
    virtual bool ConnectToSource(IACElement* source) = 0;
    //! End of step: the accumulated loads become the last-step loads.
    virtual void Propagate(double simT, double simDT) = 0;

  protected:
    ~IACElement() = default;
};

//! Per-phase loads: of the last step and accumulated in the current one [W].
class PhaseLoads {
  public:
    static bool IsPhase(int phase) { return phase >= 0 && phase < 3; }
    double Last(int phase) const { return IsPhase(phase) ? last_[static_cast<std::size_t>(phase)] : 0.0; }
    bool Add(int phase, double power);
    // Inline: every element of the network commits every frame, and most draw nothing.
    void Commit() {
        // Nothing drawn since a commit that itself found nothing drawn: both records are zeros already.
        if (!drawn_ && lastZero_) return;
        last_ = accumulated_;
        accumulated_.fill(0.0);
        lastZero_ = !drawn_;
        drawn_ = false;
    }
    //! Last-step load over the amplitude; 0 for a zero amplitude or a phase outside 0..2.
    double Current(int phase, double amplitude) const;

  private:
    std::array<double, 3> last_{}, accumulated_{};
    bool drawn_ = false;    //!< Add was called since the last commit
    bool lastZero_ = true;  //!< last_ came from a commit with nothing drawn
};

//! DrawPower of every element: p/3 on phases 0, 1, 2, stopping at the first refusal.
bool DrawThreeThirds(IACElement& element, double power);

//! A list of sources whose quantities a consumer averages and whose power it shares out.
class ACSources {
  public:
    void Append(IACElement* source) { sources_.push_back(source); }
    bool Empty() const { return sources_.empty(); }
    double MeanAmplitude(int phase) const;
    double MeanPhase(int phase) const;
    double MeanFrequency(int phase) const;
    //! Shares the power among the sources by amplitude (by its magnitude when absolute is set);
    //! equally when the amplitudes sum to zero. False without sources.
    bool Share(int phase, double power, bool absolute);

  private:
    std::vector<IACElement*> sources_;  // not owned
};

class ACBus : public IACElement {
  public:
    explicit ACBus(const std::string& name) : name_(name) {}
    virtual ~ACBus() = default;

    const std::string& GetName() const { return name_; }

    double GetAmplitude(int phase) const override { return sources_.MeanAmplitude(phase); }
    double GetPhase(int phase) const override { return sources_.MeanPhase(phase); }
    double GetFrequency(int phase) const override { return sources_.MeanFrequency(phase); }
    double GetCurrent(int phase) const override { return loads_.Current(phase, GetAmplitude(phase)); }
    bool DrawPower(double power) override { return DrawThreeThirds(*this, power); }
    bool DrawPhasePower(int phase, double power) override;
    //! Appends; duplicates are not checked.
    bool ConnectToSource(IACElement* source) override;
    void Propagate(double, double) override { loads_.Commit(); }

  private:
    std::string name_;
    ACSources sources_;
    PhaseLoads loads_;
};

//! Registry of the named buses; owns them.
class ACBusSystem : public AtlantisSubsystem {
  public:
    explicit ACBusSystem(AtlantisSubsystemDirector* director);
    ~ACBusSystem() override;

    //! The bus of exactly that name, created on first request; never null, valid for the vessel's life.
    ACBus* GetBus(const std::string& name);
    void OnPropagate(double simT, double simDT, double mjd) override;

  private:
    ACBus* FindBus(const std::string& name) const;
    ACBus* CreateBus(const std::string& name);

    std::vector<std::unique_ptr<ACBus>> buses_;
};

//! 120 V, 400 Hz on every phase; ends every chain of draws.
class Inverter : public IACElement, public AtlantisSubsystem {
  public:
    static constexpr double AMPLITUDE_V = 120.0;
    static constexpr double FREQUENCY_rad_s = 2513.2741228718346;  // 2 pi x 400 Hz

    Inverter(AtlantisSubsystemDirector* director, const std::string& name);
    ~Inverter() override;

    double GetAmplitude(int) const override { return AMPLITUDE_V; }
    double GetPhase(int) const override { return 0.0; }
    double GetFrequency(int) const override { return FREQUENCY_rad_s; }
    double GetCurrent(int phase) const override { return loads_.Current(phase, AMPLITUDE_V); }
    bool DrawPower(double power) override { return DrawThreeThirds(*this, power); }
    bool DrawPhasePower(int phase, double power) override { return loads_.Add(phase, power); }
    //! An inverter takes no source.
    bool ConnectToSource(IACElement*) override { return false; }
    void Propagate(double, double) override { loads_.Commit(); }
    void OnPropagate(double simT, double simDT, double mjd) override;

  private:
    PhaseLoads loads_;
};

//! A pure consumer with one source; its torque falls linearly with speed up to a quarter of the
//! source frequency, and becomes a speed-proportional drag without power.
class ACMotor final : public IACElement {
  public:
    static constexpr double INERTIA = 0.5;
    //! Below this supply magnitude [V] the motor counts as unpowered.
    static constexpr double MIN_SUPPLY_V = 50.0;

    double GetAmplitude(int) const override { return 0.0; }
    double GetPhase(int) const override { return 0.0; }
    double GetFrequency(int) const override { return 0.0; }
    double GetCurrent(int) const override { return 0.0; }
    bool DrawPower(double) override { return false; }
    bool DrawPhasePower(int, double) override { return false; }
    //! Keeps the first source; a second one is refused.
    bool ConnectToSource(IACElement* source) override;
    void Propagate(double, double) override {}

    //! What the source feeds the motor. Read once, it gives the torque at every speed of one step.
    struct Supply {
        enum class Kind { NONE, UNPOWERED, POWERED } kind = Kind::NONE;
        double frequency = 0.0, amplitude = 0.0;  //!< of phase 0, when powered

        //! Nothing without a source, drag when unpowered, else falling to 0 at a quarter of the frequency.
        double Torque(double speed) const {
            switch (kind) {
                case Kind::NONE:
                    return 0.0;
                case Kind::UNPOWERED:
                    return -50.0 * speed;
                default:
                    return 4.0 * amplitude * (1.0 - speed / (0.25 * frequency));
            }
        }
    };
    //! Inline for the motors without a source, which need no more.
    Supply ReadSupply() const { return source_ == nullptr ? Supply{} : ReadSource(); }
    double GetTorque(double speed) const { return ReadSupply().Torque(speed); }
    //! Only with a source; an unwired motor keeps its speed.
    void SetSpeed(double speed);
    double GetSpeed() const { return speed_; }
    double GetInertia() const { return INERTIA; }

  private:
    Supply ReadSource() const;

    IACElement* source_ = nullptr;  // not owned
    double speed_ = 0.0;
};

//! Passes its sources' power on forward (+1), reversed (-1) or not at all (0, both or neither
//! command set); a reversed chain hands on negative amplitudes and frequencies.
class ACMotorController : public IACElement {
  public:
    explicit ACMotorController(const std::string& name) : name_(name) {}
    virtual ~ACMotorController() = default;

    const std::string& GetName() const { return name_; }
    double GetDirection() const;

    double GetAmplitude(int phase) const override { return sources_.MeanAmplitude(phase) * GetDirection(); }
    double GetPhase(int phase) const override { return sources_.MeanPhase(phase) * GetDirection(); }
    double GetFrequency(int phase) const override { return sources_.MeanFrequency(phase) * GetDirection(); }
    double GetCurrent(int phase) const override;
    bool DrawPower(double power) override { return DrawThreeThirds(*this, power); }
    bool DrawPhasePower(int phase, double power) override;
    bool ConnectToSource(IACElement* source) override;
    void Propagate(double, double) override { loads_.Commit(); }
    //! Without a source nothing can be drawn through the controller, so its step changes nothing.
    bool HasSource() const { return !sources_.Empty(); }
    //! Grows whenever any controller takes a source: an owner that steps only fed controllers looks
    //! again when it changed.
    static unsigned long SourceChanges() { return sourceChanges_; }

    discsignals::DiscInPort forward;
    discsignals::DiscInPort reverse;

  private:
    std::string name_;
    ACSources sources_;
    PhaseLoads loads_;
    static inline unsigned long sourceChanges_ = 0;
};

}  // namespace eps

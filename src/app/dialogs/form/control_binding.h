#pragma once

#include <functional>
#include <memory>
#include <vector>

/// The controls of one dialog tab, each tied to one value of the document.
///
/// A binding remembers what its control showed when the dialog filled it. Storing writes a value only where the
/// control now differs from that, so OK with nothing touched changes nothing, and with several layers or pages
/// selected only the settings that the user changed reach all of them. Compare what is shown, after rounding or
/// clamping, never the stored value: a value that the control cannot show would otherwise count as changed.
class ControlBindings {
public:
    /// `read` gives what the control shows now; `write` stores it into every target. What `read` gives at this
    /// call is the value shown, so bind after filling the control.
    template <class T>
    int Bind(std::function<T()> read, std::function<void(const T&)> write, bool copied = true) {
        fBindings.push_back(std::make_unique<Binding<T>>(std::move(read), std::move(write)));
        fBindings.back()->fCopied = copied;
        return int(fBindings.size()) - 1;
    }

    /// As Bind, but the value shown is given, for a control that is filled later or shows a derived value.
    template <class T>
    void BindShown(T shown, std::function<T()> read, std::function<void(const T&)> write) {
        auto binding = std::make_unique<Binding<T>>(std::move(read), std::move(write));
        binding->fShown = std::move(shown);
        fBindings.push_back(std::move(binding));
    }

    /// Binds a control whose value is never copied: Store(true) writes it only when the user changed it.
    template <class T>
    int BindUncopied(std::function<T()> read, std::function<void(const T&)> write) {
        return Bind<T>(std::move(read), std::move(write), false);
    }

    /// True when any control differs from what it showed.
    bool AnyChanged() const {
        for (const auto& binding : fBindings)
            if (binding->Changed())
                return true;
        return false;
    }

    /// Writes the changed values, then takes what the controls show as shown, so a second Store writes nothing.
    /// With `all` (a dialog's "copy all settings"), every value is written but those bound as uncopied, which are
    /// still written only when changed. Returns how many were written.
    int Store(bool all = false) {
        int written = 0;
        for (const auto& binding : fBindings)
            if ((all && binding->fCopied) || binding->Changed()) {
                binding->Write();
                ++written;
            }
        Rebase();
        return written;
    }

    /// Takes what the controls show now as shown, after the dialog filled them again.
    void Rebase() {
        for (const auto& binding : fBindings)
            binding->Rebase();
    }

    /// The same for the one binding with this index, which Bind returned: its control was set to a value that the
    /// document took without the dialog.
    void Rebase(int index) { fBindings.at(index)->Rebase(); }

    void Clear() { fBindings.clear(); }
    bool Empty() const { return fBindings.empty(); }

private:
    struct AnyBinding {
        virtual ~AnyBinding() = default;
        virtual bool Changed() const = 0;
        virtual void Write() = 0;
        virtual void Rebase() = 0;
        bool fCopied = true;
    };

    template <class T>
    struct Binding final : AnyBinding {
        Binding(std::function<T()> read, std::function<void(const T&)> write)
            : fRead(std::move(read)), fWrite(std::move(write)), fShown(fRead()) {}
        bool Changed() const override { return !(fRead() == fShown); }
        void Write() override { fWrite(fRead()); }
        void Rebase() override { fShown = fRead(); }

        std::function<T()> fRead;
        std::function<void(const T&)> fWrite;
        T fShown;
    };

    std::vector<std::unique_ptr<AnyBinding>> fBindings;
};

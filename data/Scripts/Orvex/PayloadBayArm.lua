-- Takes the payload out of the opened bay with the manipulator arm, from panel A8 at the RMS work
-- station: the port MPM rolled out (guard cover open, switch at DEPLOY), the manipulator retention
-- latches released, the port arm selected and its shoulder brace released; then in SINGLE mode joint
-- by joint over the payload's grapple fixture, a capture in AUTO with the hand controller's trigger,
-- the payload lifted 4.5 m straight up out of the bay, and released there. Saves
-- "PayloadBayReleased.scn". Written for the bay opened by PayloadBayOpen.lua.
local bay = require("Scripts.Orvex.PayloadBayLib")
local A8 = bay.A8

bay.a8(A8.port_mpm_cover)
bay.a8(A8.port_mpm_deploy.up)
bay.wait_for("port MPM deployed", 40, function() return bay.set("RMS", 2) end)
bay.a8(A8.port_mpm_deploy.down)
bay.a8(A8.port_rms_latches.up)
bay.wait_for("MRLs released", 12, function() return bay.set("RMS_MRL", 11) end)
bay.a8(A8.port_rms_latches.down)
-- The arm, its brace included, listens only while it is selected.
bay.a8(A8.rms_select.port)
-- The brace release switch springs back: held at PORT until the brace reports released.
bay.a8(A8.brace_release.port)
bay.wait_for("shoulder brace released", 12, function() return bay.set("RMS", 5) end)
bay.a8(A8.brace_release.port, 4)

bay.turn_knob("mode", bay.MODE.SINGLE)
bay.turn_knob("parameter", bay.PARAMETER.JOINT_ANGLE)
bay.drive_arm(bay.GRAPPLE, bay.APPROACH)
bay.log("arm over the grapple fixture")

bay.a8(A8.ee_mode.up)
bay.capture()
bay.wait_for("payload captured", 20, function() return bay.ee(bay.EE.CAPTURED) and bay.ee(bay.EE.RIGIDIZED) end)
bay.drive_arm(bay.LIFTED, bay.LIFT_ORDER)
bay.log("payload lifted out of the bay")

bay.release()
bay.wait_for("payload let go", 20, function()
  return not bay.ee(bay.EE.CAPTURED) and bay.ee(bay.EE.OPEN) and bay.ee(bay.EE.EXTENDED)
end)
wait(1)
save("PayloadBayReleased.scn")

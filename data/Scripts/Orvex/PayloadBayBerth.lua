-- Berths the payload released above the bay by PayloadBayArm.lua: captures it again with the arm,
-- lowers it back onto the first latch group, closes panel A6's five retention latch switches at LATCH
-- until all five latches report latched, and lets the arm go of it. Pictures panel A8's read-outs
-- (joint angle of the elbow, end-effector position) and panel A6's talkbacks, and saves
-- "PayloadBayBerthed.scn".
local bay = require("Scripts.Orvex.PayloadBayLib")

wait(1)
bay.capture()
bay.wait_for("payload captured again", 20, function()
  return bay.ee(bay.EE.CAPTURED) and bay.ee(bay.EE.RIGIDIZED)
end)
local down = {}
for i = #bay.LIFT_ORDER, 1, -1 do down[#down + 1] = bay.LIFT_ORDER[i] end
bay.drive_arm(bay.GRAPPLE, down)
bay.wait_for("payload on the latches", 2, function() return bay.all_latches(bay.READY) end)

bay.latch_switches(false)
bay.wait_for("payload latched", 40, function() return bay.all_latches(bay.LATCHED) end)
bay.latch_switches(true)
bay.release()
bay.wait_for("arm let go", 20, function()
  return not bay.ee(bay.EE.CAPTURED) and bay.ee(bay.EE.OPEN) and bay.ee(bay.EE.EXTENDED)
end)

bay.turn_knob("joint", 7 - 2)  -- ELBOW
bay.turn_knob("parameter", bay.PARAMETER.JOINT_ANGLE)
wait(1)
for i, side in ipairs({"left", "middle", "right"}) do snapshot("vc:" .. (452 + i), "a8-joint-angle-" .. side .. ".png") end
bay.turn_knob("parameter", bay.PARAMETER.POSITION)
wait(1)
for i, side in ipairs({"left", "middle", "right"}) do snapshot("vc:" .. (452 + i), "a8-position-" .. side .. ".png") end
bay.snapshot_latches()
save("PayloadBayBerthed.scn")

-- Fails while it loads: its error must reach the user.
ScriptName = "TestFailing"
TestFailing = {}
local broken = nil
broken.field = 1

[playlist]
File1=a
[other]
File2=x
[playlist]
File3=y

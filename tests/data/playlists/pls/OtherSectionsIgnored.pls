[other]
File1=x
[playlist]
File1=a
